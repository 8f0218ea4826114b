// The file-name field: the name it yields, and its browse dialog.

#include "application.h"
#include "core_text.h"
#include "filename_edit.h"
#include "modal_helper.h"
#include "test_support.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using korvan::gui::TFilenameEdit;

namespace {

// The field hands its name out as core text, so the tests turn it back into a QString before
// comparing it with their own paths.
QString Local(const std::string& bytes) {
    return korvan::gui::FromCoreText(bytes);
}

// A path as a user types it and the dialog gives it back: with "\\" on Windows.
QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// After a modal dialog closes no window is active offscreen; a user's window
// manager would give the activation back.
void Reactivate(QWidget& window) {
    window.activateWindow();
    // Activation is only a request, so this waits until it has taken effect. A timeout marks the
    // test as failed but returns from this helper alone, and the caller goes on.
    QTRY_VERIFY(QApplication::activeWindow() == &window);
}

} // namespace

// QTest runs init and cleanup around each test function, and around each row of a data-driven one.
// So every run starts with a new folder, an empty field and a window that has never opened its
// dialog.
class FilenameEditTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldYieldsTheWholeTypedNameWithABlank();
    void browseCancelledKeepsTheTextAndFocusesTheField();
    void browseConfirmedQuotesAPathWithABlank();
    void browseStartedFromANameKeepsItWhole_data();
    void browseStartedFromANameKeepsItWhole();
    void browseListsFilesWithoutADot();
    void browseWithNoUsableNameStartsInTheDocumentsFolder();
    void browseFromAnEmptyFieldTakesTheNameTypedNext();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QWidget> host_;
    // Owned by host_ through Qt's parent link, like other_; both pointers are stale from cleanup
    // until the next init.
    TFilenameEdit* field_ = nullptr;
    QLineEdit* other_ = nullptr; // somewhere for the focus to be
};

void FilenameEditTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    host_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host_.get());
    field_ = new TFilenameEdit(host_.get());
    other_ = new QLineEdit(host_.get());
    layout->addWidget(field_);
    layout->addWidget(other_);
    host_->show();
    host_->activateWindow();
    // Focus counts only in an active window, so no test may start before the window system has
    // activated this one.
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
}

void FilenameEditTest::cleanup() {
    host_.reset();
    dir_.reset();
}

// Outer blanks are dropped while the one inside "wyniki eksportu" stays, quotes around a name are
// taken off, and blanks alone yield an empty name.
void FilenameEditTest::fieldYieldsTheWholeTypedNameWithABlank() {
    TFilenameEdit* field = field_;
    field->setText(QStringLiteral("  /home/anna/wyniki eksportu/faktury.csv "));
    QCOMPARE(Local(field->FileName()), QStringLiteral("/home/anna/wyniki eksportu/faktury.csv"));
    field->setText(QStringLiteral("\"/home/anna/moje dane/FAKT2007.REK\""));
    QCOMPARE(Local(field->FileName()), QStringLiteral("/home/anna/moje dane/FAKT2007.REK"));
    field->setText(QStringLiteral("   "));
    QCOMPARE(Local(field->FileName()), QString());
}

void FilenameEditTest::browseCancelledKeepsTheTextAndFocusesTheField() {
    TFilenameEdit* field = field_;
    field->setText(Native(dir_->filePath(QStringLiteral("out.csv"))));
    other_->setFocus();
    QString title;
    QStringList filters;
    QString directory;
    // The handler has to be queued before the key press: Alt+Down returns only after the dialog
    // has closed. What the checks need is copied to locals here, while the dialog is still open.
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        dialog->reject();
    });
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    QCOMPARE(title, QStringLiteral("Browse"));
    QCOMPARE(filters, QStringList{QStringLiteral("All files (*.*)")});
    QCOMPARE(directory, QDir(dir_->path()).absolutePath());
    QCOMPARE(field->text(), Native(dir_->filePath(QStringLiteral("out.csv"))));
    // Without an active window focusWidget() would be null, and the check below would fail even
    // though the field had kept its focus.
    Reactivate(*host_);
    QCOMPARE(QApplication::focusWidget(), field);
}

void FilenameEditTest::browseConfirmedQuotesAPathWithABlank() {
    QDir(dir_->path()).mkdir(QStringLiteral("Moje dane"));
    const QString chosen = Native(dir_->filePath(QStringLiteral("Moje dane/FAKT2007.REK")));
    korvan::test::WriteFile(korvan::gui::CoreText(chosen), "");
    TFilenameEdit* field = field_;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        QVERIFY(korvan::test::ConfirmNameInFileDialog(modal, chosen));
        // A dialog that refused the name would keep trigger() from returning. Rejecting it lets
        // the test go on and fail at the text comparison instead of hanging.
        if (modal->isVisible()) {
            qWarning("the dialog refused %s", qPrintable(chosen));
            static_cast<QDialog*>(modal)->reject();
        }
    });
    // The action named "browse" is the second way to the dialog, besides Alt+Down.
    field->findChild<QAction*>(QStringLiteral("browse"))->trigger();
    // The blank in "Moje dane" makes the field put the path in quotes; FileName() must then take
    // them off again.
    QCOMPARE(field->text(), u'"' + chosen + u'"');
    QCOMPARE(Local(field->FileName()), chosen);
    // The next browse starts in the chosen file's folder.
    QCOMPARE(field->Dialog().directory().absolutePath(), QFileInfo(chosen).absolutePath());
}

// The rows pair a folder with or without a blank with one that exists or does not. They hold
// relative names because QTest calls this function before init, when dir_ is still null.
void FilenameEditTest::browseStartedFromANameKeepsItWhole_data() {
    QTest::addColumn<QString>("name"); // under the test folder
    QTest::addColumn<bool>("folderExists");
    QTest::addRow("missing folder") << QStringLiteral("brak/x.csv") << false;
    QTest::addRow("folder with a blank") << QStringLiteral("moje dane/x.csv") << true;
    QTest::addRow("missing folder with a blank") << QStringLiteral("moje braki/x.csv") << false;
    QTest::addRow("existing folder") << QStringLiteral("dane/x.csv") << true;
}

// Opened from the field and confirmed at once, as a user who only looks: the
// field gets back the real full path of the name it started from.
void FilenameEditTest::browseStartedFromANameKeepsItWhole() {
    QFETCH(QString, name);
    QFETCH(bool, folderExists);
    const QString full = Native(dir_->filePath(name));
    if (folderExists) {
        // Only the folder is made, never x.csv, so the dialog is confirmed with a file that does
        // not exist.
        QVERIFY(QDir().mkpath(QFileInfo(full).absolutePath()));
    }
    TFilenameEdit* field = field_;
    // The text is quoted just as the field itself would do it, which is why the last check can ask
    // for exactly the same text back.
    field->setText(full.contains(u' ') ? u'"' + full + u'"' : full);
    QString shownName;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(nameBox != nullptr);
        shownName = nameBox->text();
        QTest::keyClick(nameBox, Qt::Key_Return);
        // Return may leave the dialog open, and then rejecting it ends the modal loop. Either way
        // the field must end up with the full name.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
    // The box may show the whole path or just "x.csv", but not a piece cut at a blank, such as a
    // path ending in "moje".
    QVERIFY2(shownName == full || shownName == QFileInfo(full).fileName(), qPrintable(shownName));
    QCOMPARE(Local(field->FileName()), full);
    QCOMPARE(field->text(), full.contains(u' ') ? u'"' + full + u'"' : full);
}

void FilenameEditTest::browseListsFilesWithoutADot() {
    // FAKTURY is the telling name: read as a plain wildcard, the filter "*.*" asks for a dot and
    // would hide it.
    for (const char* name : {"FAKT2007.REK", "FAKTURY", "notatki.txt"}) {
        korvan::test::WriteFile(korvan::gui::CoreText(dir_->filePath(QLatin1String(name))), "");
    }
    TFilenameEdit* field = field_;
    field->setText(Native(dir_->filePath(QStringLiteral("FAKT2007.REK"))));
    QStringList listed;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* model = modal->findChild<QFileSystemModel*>();
        QVERIFY(model != nullptr);
        const QModelIndex folder = model->index(dir_->path());
        // QFileSystemModel reads a folder in the background and may report no rows at first, so
        // the names can be collected only once all three have arrived.
        QTRY_COMPARE(model->rowCount(folder), 3);
        for (int row = 0; row < model->rowCount(folder); ++row) {
            listed << model->index(row, 0, folder).data().toString();
        }
        static_cast<QDialog*>(modal)->reject();
    });
    field->findChild<QAction*>(QStringLiteral("browse"))->trigger();
    // The rows come in the dialog's own order, which is of no interest here.
    listed.sort();
    QCOMPARE(listed, (QStringList{QStringLiteral("FAKT2007.REK"), QStringLiteral("FAKTURY"),
                                  QStringLiteral("notatki.txt")}));
}

// Started from the Start menu the working folder is the program's own; the
// dialog must not open there.
void FilenameEditTest::browseWithNoUsableNameStartsInTheDocumentsFolder() {
    TFilenameEdit* field = field_;
    // Blanks alone yield no name, so the field gives the dialog no folder to start from.
    field->setText(QStringLiteral("   "));
    QString directory;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        directory = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
        static_cast<QDialog*>(modal)->reject();
    });
    field->findChild<QAction*>(QStringLiteral("browse"))->trigger();
    // Qt reports the folder with "/", so it is brought to the system's separators before the
    // comparison.
    QCOMPARE(Native(directory), korvan::gui::UserDocumentsFolder());
    QCOMPARE(field->text(), QStringLiteral("   "));
}

int main(int argc, char** argv) {
    // The tests look inside the dialog for "fileNameEdit", "listView" and the file model. Only
    // Qt's own dialog has these; a native one would offer none of them.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    korvan::gui::TApplication app(argc, argv);
    FilenameEditTest test;
    return QTest::qExec(&test, argc, argv);
}

// Emptied and browsed again, the field's dialog selects nothing: Enter then
// takes the name typed, even before the name box has the focus (the folder
// itself, once selected, would be opened instead and the dialog stay).
void FilenameEditTest::browseFromAnEmptyFieldTakesTheNameTypedNext() {
    const QString first = Native(dir_->filePath(QStringLiteral("FAKT2007.REK")));
    korvan::test::WriteFile(korvan::gui::CoreText(first), "");
    TFilenameEdit* field = field_;
    // This first round gives the field's dialog an earlier choice. Without one, finding nothing
    // selected in the second round would prove little.
    korvan::test::CloseNextModal(
        [&](QWidget* modal) { QVERIFY(korvan::test::ConfirmNameInFileDialog(modal, first)); });
    field->Browse();
    QCOMPARE(field->text(), first);

    field->clear();
    // This file is never created, so the typed name has to be accepted as it stands.
    const QString second = Native(dir_->filePath(QStringLiteral("wynik.csv")));
    QModelIndexList selected;
    QString accepted;
    korvan::test::CloseNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QVERIFY(list != nullptr);
        selected = list->selectionModel()->selectedRows();
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Takes the focus away on purpose: the name must count even when the box was filled
        // without having it.
        nameBox->clearFocus();
        nameBox->setText(second);
        // As the Open button does.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    field->Browse();
    // The message may be built even when the check holds, and value(0) then gives an invalid index
    // with empty data, where first() would assert on the empty list.
    QVERIFY2(selected.isEmpty(), qPrintable(selected.value(0).data().toString()));
    QCOMPARE(field->text(), second);
}

#include "filename_edit_test.moc"
