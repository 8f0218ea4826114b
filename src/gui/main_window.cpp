#include "main_window.h"

#include "application.h"
#include "core_text.h"
#include "date_text.h"
#include "errors.h"
#include "export_progress.h"
#include "export_run.h"
#include "filename_edit.h"
#include "glyphs.h"
#include "help_window.h"
#include "ui_main_window.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWindow>
#include <QtMath>

namespace korvan::gui {

namespace {

// Sets the busy pointer for as long as it lives.
class BusyCursor final {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

std::string DateFieldBytes(const TMaskEdit& field) {
    return field.Text().toLatin1().toStdString();
}

// A plain top-level widget is a nameless "filler" to a screen reader, which
// then announces no window when the program starts; as a frame it is
// announced by its caption.
QAccessibleInterface* AccessibleAsWindow(const QString& className, QObject* object) {
    if (className == QLatin1String(TForm1::staticMetaObject.className()) &&
        object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    return nullptr;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>()) {
    static const bool accessibleAsWindow = (QAccessible::installFactory(AccessibleAsWindow), true);
    (void)accessibleAsWindow;
    InitResources();
    ui_->setupUi(this);
    setWindowIcon(ProgramIcon());
    ApplyDesignFonts();
    ui_->btn_2->setIcon(CheckGlyph());
    ui_->ed_2->setText(DefaultOutputFile());
    ui_->ed_3->SetText(QStringLiteral("01-01-1995"));
    ui_->ed_4->SetText(QStringLiteral("  -  -    "));

    connect(ui_->btn_1, &QPushButton::clicked, this, [this] { Guarded([this] { btn_1Click(); }); });
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { Guarded([this] { btn_1Click(); }); });
    connect(ui_->btn_2, &QPushButton::clicked, this, [this] { Guarded([this] { btn_2Click(); }); });
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui_->ed_1, ui_->ed_2, ui_->ed_3, ui_->ed_4, ui_->chk_1, ui_->btn_1, ui_->btn_2}) {
        widget->installEventFilter(this);
    }
}

TForm1::~TForm1() = default;

QString TForm1::DefaultOutputFile() {
    // The design's c:\_eksport_CSV.CSV cannot be created since Windows Vista
    // by a standard user, nor under UAC by an administrator; a drive path
    // means nothing on Linux.
    const QString file = QDir(UserDocumentsFolder()).filePath(QStringLiteral("_eksport_CSV.CSV"));
    return QuotedForField(QDir::toNativeSeparators(file));
}

namespace {

// The width a caption takes, its mnemonic's "&" not shown.
int CaptionWidth(const QFont& font, const QString& caption) {
    return QFontMetrics(font).size(Qt::TextShowMnemonic, caption).width();
}

// The font stretched so that the text is as wide as the given width: the
// closest width, or with atMost the widest that does not pass it. A bitmap
// font stays as it is: stretched it is no longer legible, and the designed
// one is as wide as designed already.
QFont StretchedToWidth(QFont font, const QString& text, int width, bool atMost) {
    if (!QFontDatabase::isSmoothlyScalable(QFontInfo(font).family())) {
        return font;
    }
    const auto widthAt = [&](int stretch) {
        font.setStretch(stretch);
        return CaptionWidth(font, text);
    };
    int low = 50; // percent; the text grows with it
    int high = 200;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (widthAt(middle) < width) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const bool narrower = low > 50 && (atMost ? widthAt(low) > width
                                              : width - widthAt(low - 1) < widthAt(low) - width);
    font.setStretch(narrower ? low - 1 : low);
    return font;
}

// The designed labels are as wide as their text in the designed font, which
// the layout holds as their widths. A stand-in font's letters are narrower or
// wider, so each label's font is stretched until its text is as wide as
// designed: the labels then end where the design put them.
void FitTextToDesignedWidth(QLabel& label) {
    label.setFont(StretchedToWidth(label.font(), label.text(), label.width(), false));
    label.adjustSize();
}

// A caption in a control of fixed width: narrowed by as little as it takes
// where a stand-in font is wider than the designed one, so that it is whole.
void KeepCaptionWhole(QWidget& control, const QString& caption, int room) {
    if (CaptionWidth(control.font(), caption) > room) {
        control.setFont(StretchedToWidth(control.font(), caption, room, true));
    }
}

int CheckBoxCaptionRoom(const QCheckBox& box) {
    QStyleOptionButton option;
    option.initFrom(&box);
    return box.width() -
           box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box).left();
}

int TextBoxRoom(const QPlainTextEdit& memo) {
    return memo.width() - 2 * (memo.frameWidth() + qCeil(memo.document()->documentMargin()));
}

} // namespace

void TForm1::ApplyDesignFonts() {
    setFont(DesignFont(kDesignFontPixels));
    ui_->lbl_4->setFont(DesignFont(kLargeDesignFontPixels, true));
    for (QLabel* label : {ui_->lbl_1, ui_->lbl_2, ui_->lbl_3, ui_->Label1, ui_->lbl_4}) {
        FitTextToDesignedWidth(*label);
    }
    KeepCaptionWhole(*ui_->chk_1, ui_->chk_1->text(), CheckBoxCaptionRoom(*ui_->chk_1));
    KeepCaptionWhole(*ui_->mmo_1, ui_->mmo_1->toPlainText(), TextBoxRoom(*ui_->mmo_1));
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) {
        return;
    }
    shown_ = true;
    if (windowState() == Qt::WindowNoState) {
        CentreOnScreen(*this);
    }
    Guarded([this] { FormShow(); });
}

void TForm1::FormShow() {
    ui_->ed_4->SetText(QString::fromLatin1(TodayText()));
    ui_->mmo_1->setFocus(Qt::OtherFocusReason);
}

// Enter presses the export button in the fields and the check box, and a
// focused button itself; Escape is left alone.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return QWidget::eventFilter(watched, event);
    }
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        button->click();
    } else {
        // Enter leaves the date as leaving the field would.
        if (auto* date = qobject_cast<TMaskEdit*>(watched)) {
            date->Complete();
        }
        ui_->btn_2->click();
    }
    return true;
}

void TForm1::btn_1Click() {
    if (helpWindow_ != nullptr) {
        // It belongs to this window, as the message boxes do, so that a window
        // manager places and lists it with the program.
        helpWindow_->winId();
        helpWindow_->windowHandle()->setTransientParent(windowHandle());
        helpWindow_->ShowModal();
    }
}

// The start of the range unless only the end is no date.
TMaskEdit& TForm1::FieldAtFaultInRange() const {
    const auto isDate = [](const TMaskEdit& field) {
        try {
            return DateTextToBound(DateFieldBytes(field)).has_value();
        } catch (const EConvertError&) {
            return false;
        }
    };
    if (isDate(*ui_->ed_3) && !isDate(*ui_->ed_4)) {
        return *ui_->ed_4;
    }
    return *ui_->ed_3;
}

void TForm1::btn_2Click() {
    const std::string invoiceFile = ui_->ed_1->FileName();
    const std::string outputFile = ui_->ed_2->FileName();
    TExportOutcome outcome = eoDone;
    TExportReport report;
    try {
        BusyCursor busy;
        TExportProgressDialog progress(this);
        TExportOptions options;
        options.sort = ui_->chk_1->isChecked();
        options.fileFormat = FileFormatForName(outputFile);
        options.progress = [&progress](const korvan::TExportProgress& read) {
            return progress.Report(read);
        };
        outcome = ExportRun(invoiceFile, DateFieldBytes(*ui_->ed_3), DateFieldBytes(*ui_->ed_4),
                            outputFile, options, &report);
    } catch (const EExportCancelled&) {
        ShowMessageBox(QStringLiteral("Eksport przerwany.\nPlik %1 pozostał bez zmian.")
                           .arg(FromCoreText(ShownName(outputFile))),
                       QStringLiteral("Informacja"), QMessageBox::Information);
        return;
    }
    switch (outcome) {
    case eoBadDateRange: {
        ShowMessageBox(QStringLiteral("Niewłaściwy zakres dat!"),
                       QStringLiteral("Katastrofalny błąd"), QMessageBox::Critical);
        // Selected, the faulty date is typed over at once.
        TMaskEdit& atFault = FieldAtFaultInRange();
        atFault.setFocus(Qt::OtherFocusReason);
        atFault.selectAll();
        break;
    }
    case eoInvoiceFileMissing:
        // Qt breaks the line only at a line feed.
        ShowMessageBox(QStringLiteral("Taki plik faktur nie istnieje\n") +
                           FromCoreText(ShownName(invoiceFile)),
                       QStringLiteral("Katastrofalny błąd"), QMessageBox::Critical);
        ui_->ed_1->setFocus(Qt::OtherFocusReason);
        break;
    case eoDone:
        ShowMessageBox(QStringLiteral("Koniec eksportu!\n") +
                           FromCoreText(WrittenInvoicesText(report.invoicesWritten, outputFile)),
                       QStringLiteral("Informacja"), QMessageBox::Information);
        break;
    }
}

} // namespace korvan::gui
