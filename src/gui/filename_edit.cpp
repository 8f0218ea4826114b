#include "filename_edit.h"

#include "application.h"
#include "core_text.h"
#include "field_file_name.h"
#include "glyphs.h"
#include "local_date_delegate.h"
#include "platform/native_file_dialog.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTreeView>

namespace korvan::gui {

namespace {

const QString kAllFilesFilter = QStringLiteral("All files (*.*)");

// Windows' own dialog matches "*.*" against every file; Qt's dialog (on
// Linux, or where Windows' cannot be had) would hide the files without a dot,
// so its model is given the pattern "*" under the same label.
void ListEveryFile(QFileDialog& dialog) {
    if (auto* model = dialog.findChild<QFileSystemModel*>()) {
        model->setNameFilters({QStringLiteral("*")});
    }
}

void ShowDatesInProgramLocale(QFileDialog& dialog) {
    constexpr int kDateColumn = 3;
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        details->setItemDelegateForColumn(kDateColumn, new TLocalDateDelegate(details));
    }
}

bool IsValidStartName(const QString& name) {
    static const QString kForbidden = QStringLiteral("<>[]|\"");
    return !name.isEmpty() &&
           std::none_of(name.begin(), name.end(), [](QChar c) { return kForbidden.contains(c); });
}

qsizetype FolderPartLength(const QString& name) {
#ifdef Q_OS_WIN
    return std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u':')) + 1;
#else
    return name.lastIndexOf(u'/') + 1;
#endif
}

} // namespace

QString UserDocumentsFolder() {
#ifdef Q_OS_WIN
    // The known folder, wherever the user or an administrator moved it.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty()) {
        return QDir::toNativeSeparators(documents);
    }
#endif
    return QDir::toNativeSeparators(QDir::homePath());
}

QString QuotedForField(const QString& path) {
    const bool quote = path.contains(u' ') && !path.startsWith(u'"');
    return quote ? u'"' + path + u'"' : path;
}

TFilenameEdit::TFilenameEdit(QWidget* parent)
    : QLineEdit(parent), lastFolder_(UserDocumentsFolder()) {
    setAcceptDrops(false);
    QAction* browse = addAction(OpenFolderGlyph(), TrailingPosition);
    browse->setObjectName(QStringLiteral("browse"));
    // The button takes no focus; the name and the key are what a screen
    // reader and a keyboard user have of it.
    browse->setText(QStringLiteral("Przeglądaj…"));
    browse->setToolTip(QStringLiteral("Przeglądaj… (Alt+↓)"));
    setAccessibleDescription(QStringLiteral("Alt+↓: przeglądaj pliki"));
    connect(browse, &QAction::triggered, this, [this] { Guarded([this] { Browse(); }); });
}

TFilenameEdit::~TFilenameEdit() = default;

std::string TFilenameEdit::FileName() const {
    return FieldFileName(CoreText(text()));
}

QFileDialog& TFilenameEdit::Dialog() {
    if (dialog_ == nullptr) {
        dialog_ = new QFileDialog(window(), QStringLiteral("Browse"));
        dialog_->setObjectName(QStringLiteral("browseDialog"));
        dialog_->setNameFilter(kAllFilesFilter);
        ListEveryFile(*dialog_);
        ShowDatesInProgramLocale(*dialog_);
        dialog_->setFileMode(QFileDialog::AnyFile);
        dialog_->setAcceptMode(QFileDialog::AcceptOpen);
        dialog_->setOption(QFileDialog::DontConfirmOverwrite);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setDirectory(lastFolder_);
    }
    return *dialog_;
}

TBrowseStart TFilenameEdit::StartFromField() const {
    const QString start = FromCoreText(FileName());
    if (!IsValidStartName(start)) {
        return {};
    }
    const qsizetype folderLength = FolderPartLength(start);
    const QString folder = start.left(folderLength);
    if (folderLength == 0 || !QFileInfo(folder).isDir()) {
        // A name in a missing folder is shown as it stands, not made relative
        // to the folder the dialog opens in.
        return {QString(), start};
    }
    return {folder, start.mid(folderLength)};
}

std::optional<QString> TFilenameEdit::PickWithQtDialog(const TBrowseStart& start) {
    QFileDialog& dialog = Dialog();
    if (!start.folder.isEmpty()) {
        dialog.setDirectory(start.folder);
    }
    // Nothing is put in the name box when there is no name: an empty text
    // there makes Qt's dialog select the folder itself, which Enter would
    // then open instead of taking the name typed next.
    auto* nameBox = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!start.name.isEmpty()) {
        if (start.folder.isEmpty() && nameBox != nullptr) {
            nameBox->setText(start.name);
        } else {
            dialog.selectFile(start.name);
        }
    }
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // The name box's completion list may still be open, holding the keyboard:
    // the first key typed after the dialog would only close it.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        completer->popup()->hide();
    }
    if (!confirmed || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> TFilenameEdit::PickWithSystemDialog(TBrowseStart start) {
    if (start.folder.isEmpty()) {
        start.folder = lastFolder_;
    }
    return PickFileNatively(this, QStringLiteral("Browse"), start);
}

void TFilenameEdit::Browse() {
    const TBrowseStart start = StartFromField();
    const bool useSystemDialog =
        HasNativeFileDialog() && !QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    const std::optional<QString> chosen =
        useSystemDialog ? PickWithSystemDialog(start) : PickWithQtDialog(start);
    setFocus(Qt::OtherFocusReason);
    if (!chosen) {
        return;
    }
    setText(QuotedForField(QDir::toNativeSeparators(*chosen)));
    lastFolder_ = QDir::toNativeSeparators(QFileInfo(*chosen).absolutePath());
    if (dialog_ != nullptr) {
        dialog_->setDirectory(lastFolder_);
    }
}

void TFilenameEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) {
        event->accept();
        Guarded([this] { Browse(); });
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace korvan::gui
