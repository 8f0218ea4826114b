/*
 * Tests the exporter's main window from the user's side, with synthetic keys and clicks, and
 * judges it by its controls, its message boxes, its drawn pixels and the files it leaves. Each
 * test gets a new window and a new temporary folder from init(), and finds controls by object name
 * through Child(). A modal box runs its own event loop inside the key press or click that opens
 * it, so the helper that closes it has to be set up beforehand. Once a box is gone, Reactivate()
 * restores the active window that the focus checks need.
 */
#include "application.h"
#include "core_text.h"
#include "date_text.h"
#include "export_run.h"
#include "filename_edit.h"
#include "focus_frame_style.h"
#include "help_window.h"
#include "main_window.h"
#include "mask_edit.h"
#include "modal_helper.h"
#include "platform/error_text.h"
#include "test_support.h"
#include "workbook_check.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cerrno>

#include <QProgressBar>
#include <QProgressDialog>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using korvan::gui::TFilenameEdit;
using korvan::gui::TForm1;
using korvan::gui::TMaskEdit;
using korvan::test::SeenBox;

namespace {

// After a modal box closes no window is active offscreen; a user's window
// manager would give the activation back.
void Reactivate(QWidget& window) {
    window.activateWindow();
    // Activation arrives as an event, so this polls instead of checking once. If it times out, the
    // macro returns from this helper only: the failure is recorded, but the calling test carries
    // on.
    QTRY_VERIFY(QApplication::activeWindow() == &window);
}

// A caption as shown: the "&" that marks its mnemonic is not.
QString Shown(QString caption) {
    return caption.remove(u'&');
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each run. A slot with a twin ending in _data runs once for every row that the twin adds,
// so each row too starts from a new window and folder.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithTheDesignedDefaults();
    void startsCentredAndFillsTheDateOnlyOnce();
    void theDefaultCsvInAFolderWithABlankComesOutWhole();
    void showsTheCaretAndTheDefaultButton();
    void controlsStandWhereTheDesignPutsThem_data();
    void controlsStandWhereTheDesignPutsThem();
    void tabOrderFollowsTheDesign();
    void controlsStandOutEnoughToSee();
    void shortcutsReachTheNumberedControlsAndTheButtons();
    void enterInADateFieldReadsTheDateAsShown();
    void textsAreWholeInTheirDesignedPlaces();
    void glyphsAreSharpAtEveryScale_data();
    void glyphsAreSharpAtEveryScale();
    void aFocusedButtonShowsItsFocus_data();
    void aFocusedButtonShowsItsFocus();
    void screenReadersHearWhatEachControlIs_data();
    void screenReadersHearWhatEachControlIs();
    void enterRunsTheExportFromFieldsAndTheCheckBox_data();
    void enterRunsTheExportFromFieldsAndTheCheckBox();
    void enterInTheTextBoxDoesNothing();
    void enterOnAButtonPressesThatButton();
    void badRangeShowsItsMessage_data();
    void badRangeShowsItsMessage();
    void missingInvoiceFileShowsTheNameAndFocusesTheField();
    void doneWritesTheSameCsvAsTheExportRun();
    void aNameEndingInXlsxGetsAWorkbook();
    void namesInAnyScriptReachTheFilesAndTheMessages_data();
    void namesInAnyScriptReachTheFilesAndTheMessages();
    void errorsReachTheGeneralErrorReportAndTheWindowGoesOn();
    void aFileSizeLimitIsAWriteErrorNotTheEndOfTheProgram();
    void aSlowExportShowsItsProgressAndEscapeKeepsTheOldCsv();

private:
    // Looks through the whole tree below the form for a control with this object name that is also
    // a T, so a wrong type fails just as a wrong name does. Callers need no null check, because
    // qFatal ends the program. They ask for QWidget where only focus or geometry matters.
    template <typename T> T* Child(const char* name) {
        T* child = form_->findChild<T*>(QLatin1String(name));
        if (child == nullptr) {
            qFatal("no control %s", name);
        }
        return child;
    }
    void ShowForm();
    // Puts a name into a file field in the given way: "typed", "pasted", or any other word for
    // picking it in the file dialog.
    void EnterName(TFilenameEdit& field, const QString& name, const QString& way);
    QString WriteInvoices(const std::string& bytes);

    std::unique_ptr<TForm1> form_;
    // Removes the folder and what the test wrote there when it is reset. Tests that count the
    // files left behind rely on it starting empty.
    std::unique_ptr<QTemporaryDir> dir_;
};

void MainWindowTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    form_ = std::make_unique<TForm1>();
    // A failed check inside ShowForm() counts against init(), and Qt Test then skips the test
    // itself.
    ShowForm();
}

void MainWindowTest::cleanup() {
    // The form goes first, while the folder its fields may name still exists. Left to the members'
    // own destruction the order would be the reverse, since dir_ is declared last.
    form_.reset();
    dir_.reset();
}

void MainWindowTest::ShowForm() {
    form_->show();
    form_->activateWindow();
    // QApplication::focusWidget() gives null while no window is active, and many tests send their
    // keys to whatever it returns, so nothing may start before the window is active.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Gives back the name as a QString for the field. CoreText() turns the same name into the
// std::string form that the file helpers and the export take. The name is fixed, so one test can
// have one such file at a time.
QString MainWindowTest::WriteInvoices(const std::string& bytes) {
    const QString name = dir_->filePath(QStringLiteral("FAKT2007.REK"));
    korvan::test::WriteFile(korvan::gui::CoreText(name), bytes);
    return name;
}

void MainWindowTest::startsWithTheDesignedDefaults() {
    QCOMPARE(form_->windowTitle(), QStringLiteral("KORVAN Faktury to CSV exporter"));
    QCOMPARE(form_->size(), QSize(551, 204));
    QCOMPARE(Child<TMaskEdit>("ed_3")->Text(), QStringLiteral("01-01-1995"));
    QCOMPARE(Child<TMaskEdit>("ed_4")->Text(), QString::fromLatin1(korvan::TodayText()));
#ifdef Q_OS_WIN
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
#else
    const QString documents = QDir::homePath();
#endif
    const QString defaultCsv =
        QDir::toNativeSeparators(documents + QStringLiteral("/_eksport_CSV.CSV"));
    // Compares FileName(), the name the field hands on, and not the raw text, which may carry
    // quotes round a name.
    QCOMPARE(korvan::gui::FromCoreText(Child<TFilenameEdit>("ed_2")->FileName()), defaultCsv);
    QCOMPARE(Child<TFilenameEdit>("ed_1")->text(), QString());
    QVERIFY(!Child<QCheckBox>("chk_1")->isChecked());
    // The read-only text box has the focus at the start, not the first field to fill in. The tab
    // order test begins from here too.
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>("mmo_1"));
    QVERIFY(Child<QPlainTextEdit>("mmo_1")->isReadOnly());
    QCOMPARE(Child<QPlainTextEdit>("mmo_1")->toPlainText(),
             QStringLiteral("Program do eksportu danych faktur programu KORVAN do formatu CSV"));
    QCOMPARE(Shown(Child<QPushButton>("btn_2")->text()), QStringLiteral("EKSPORTUJ!"));
    QVERIFY(!Child<QPushButton>("btn_2")->icon().isNull());
    QVERIFY(!form_->windowIcon().isNull());
    QVERIFY(Child<QLabel>("lbl_4")->font().bold());
}

void MainWindowTest::theDefaultCsvInAFolderWithABlankComesOutWhole() {
#ifdef Q_OS_WIN
    QSKIP("The Documents folder is the system's known folder, not one a test sets");
#else
    const QString home = dir_->filePath(QStringLiteral("Anna Kowalska"));
    QVERIFY(QDir().mkpath(home));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", korvan::gui::CoreText(home).c_str());
    // A second window is needed because form_ was built by init() under the old HOME. The variable
    // is changed just while the constructor runs, and it is restored before the checks, since a
    // failing check returns at once and would leave the wrong HOME to later tests.
    TForm1 form;
    qputenv("HOME", oldHome);
    auto* field = form.findChild<TFilenameEdit*>(QStringLiteral("ed_2"));
    QCOMPARE(korvan::gui::FromCoreText(field->FileName()),
             home + QStringLiteral("/_eksport_CSV.CSV"));
#endif
}

// The text box has the focus at start and shows it with a caret; Enter in the
// fields presses btn_2, which is drawn as the default button.
void MainWindowTest::showsTheCaretAndTheDefaultButton() {
    auto* box = Child<QPlainTextEdit>("mmo_1");
    // A read-only QPlainTextEdit draws its caret only when keyboard selection is allowed, so this
    // flag is what makes the focus visible in the box.
    QVERIFY(box->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
    QVERIFY(box->isReadOnly());
    QVERIFY(Child<QPushButton>("btn_2")->isDefault());
    QVERIFY(!Child<QPushButton>("btn_1")->isDefault());
    // Keys that would edit a text do nothing.
    QTest::keyClicks(box, QStringLiteral("abc"));
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->toPlainText(),
             QStringLiteral("Program do eksportu danych faktur programu KORVAN do formatu CSV"));
}

void MainWindowTest::startsCentredAndFillsTheDateOnlyOnce() {
    const QPoint centre = form_->frameGeometry().center();
    const QPoint screenCentre = form_->screen()->availableGeometry().center();
    // Leaves room for rounding when odd and even sizes are halved: one pixel off in both
    // directions gives 1 + 1 = 2 and still passes.
    QVERIFY((centre - screenCentre).manhattanLength() <= 2);

    auto* to = Child<TMaskEdit>("ed_4");
    // A date the user has entered must survive hiding and showing the window. If today's date were
    // filled in at every show, it would overwrite this one.
    to->SetText(QStringLiteral("31-12-2001"));
    form_->hide();
    ShowForm();
    QCOMPARE(to->Text(), QStringLiteral("31-12-2001"));
}

void MainWindowTest::controlsStandWhereTheDesignPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Geometry is relative to the parent, in pixels. The text column is compared for labels and
    // buttons alone, so the fields and the text box leave it empty. For a label the rectangle's
    // width is the designed width of its text, not of the widget.
    QTest::addRow("mmo_1") << "mmo_1" << QRect(8, 8, 433, 25) << "";
    QTest::addRow("ed_1") << "ed_1" << QRect(112, 40, 249, 21) << "";
    QTest::addRow("btn_1") << "btn_1" << QRect(368, 40, 73, 25) << "pomoc";
    QTest::addRow("ed_3") << "ed_3" << QRect(304, 72, 80, 21) << "";
    QTest::addRow("ed_4") << "ed_4" << QRect(416, 72, 81, 21) << "";
    QTest::addRow("ed_2") << "ed_2" << QRect(152, 104, 345, 21) << "";
    QTest::addRow("chk_1") << "chk_1" << QRect(8, 136, 529, 17)
                           << "4) sortuj kontrahentów alfabetycznie (niezaznaczenie "
                              "pozostawia klientów w szyku chronologicznym)";
    QTest::addRow("btn_2") << "btn_2" << QRect(8, 160, 113, 25) << "EKSPORTUJ!";
    // Labels size themselves to their text, which must be as wide as designed.
    QTest::addRow("lbl_1") << "lbl_1" << QRect(8, 48, 96, 13) << "1) plik faktur KORVAN:";
    QTest::addRow("lbl_2") << "lbl_2" << QRect(8, 80, 283, 13)
                           << "2) zakres dat dokumentów do eksportu: (DD-MM-RRRR) od";
    QTest::addRow("lbl_3") << "lbl_3" << QRect(392, 80, 12, 13) << "do";
    QTest::addRow("Label1") << "Label1" << QRect(8, 112, 135, 13)
                            << "3) zbiór wynikowy (plik CSV):";
    QTest::addRow("lbl_4") << "lbl_4" << QRect(400, 176, 88, 16) << "WERSJA 2.0";
}

void MainWindowTest::controlsStandWhereTheDesignPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto* widget = Child<QWidget>(name.toLatin1().constData());
    // A label is held to its exact position but not to its exact size, because its width depends
    // on the font in use. Every other control must match its whole rectangle.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->pos(), geometry.topLeft());
        QCOMPARE(Shown(label->text()), text);
        const int textWidth = label->fontMetrics().horizontalAdvance(text);
        QVERIFY(label->width() >= textWidth);
        // The text may be 3 % wider or narrower than designed, but at least one pixel either way.
        // With integer division, 283 allows 8 pixels and 135 allows 4, while the 12 of "do" gives
        // 0 and is raised to 1.
        QVERIFY2(std::abs(textWidth - geometry.width()) <= std::max(1, geometry.width() * 3 / 100),
                 qPrintable(
                     QStringLiteral("%1 wide, designed %2").arg(textWidth).arg(geometry.width())));
        // Labels stay out of the tab order; the number in a caption leads to the control it
        // describes.
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        return;
    }
    QCOMPARE(widget->geometry(), geometry);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QCOMPARE(Shown(button->text()), text);
    }
}

// Whatever font stands in for the designed one, no caption is cut, and no
// font is drawn from glyphs of another size (a bitmap font stretched).
void MainWindowTest::textsAreWholeInTheirDesignedPlaces() {
    // Takes in the inner widgets of compound controls as well, so a part that does not get the
    // window's font is caught too. Such parts may have no object name, which is why the failure
    // text also gives the font family.
    for (QWidget* widget : form_->findChildren<QWidget*>()) {
        const QFont font = widget->font();
        // QFontInfo tells which family was really found, where QFont would only repeat the family
        // asked for. The size is the one requested, so a family that cannot be drawn at that size
        // fails here.
        QVERIFY2(korvan::gui::DrawsAtItsOwnSize(QFontInfo(font).family(), font.pixelSize()),
                 qPrintable(widget->objectName() + u' ' + QFontInfo(font).family()));
        if (!QFontDatabase::isSmoothlyScalable(QFontInfo(font).family())) {
            QVERIFY(font.stretch() == QFont::AnyStretch || font.stretch() == QFont::Unstretched);
        }
    }
    auto* box = Child<QCheckBox>("chk_1");
    QStyleOptionButton option;
    option.initFrom(box);
    // The contents begin to the right of the indicator and its gap, so this left edge plus the
    // width of the caption is where the text ends. It must lie within the fixed 529 pixels.
    const int indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).left();
    const int boxText = indicator + box->fontMetrics().horizontalAdvance(Shown(box->text()));
    QVERIFY2(
        boxText <= box->width(),
        qPrintable(QStringLiteral("check box text to %1 of %2").arg(boxText).arg(box->width())));
    auto* memo = Child<QPlainTextEdit>("mmo_1");
    // The frame and the document's margin each take their width on both sides, hence the factor 2.
    // If the sum were wider than the box, the line would wrap or be cut.
    const int memoText = memo->fontMetrics().horizontalAdvance(memo->toPlainText()) +
                         2 * (memo->frameWidth() + qRound(memo->document()->documentMargin()));
    QVERIFY2(
        memoText <= memo->width(),
        qPrintable(QStringLiteral("text box needs %1 of %2").arg(memoText).arg(memo->width())));
    for (const char* name : {"btn_1", "btn_2"}) {
        auto* button = Child<QPushButton>(name);
        // Adds to the caption 8 pixels for the button's edges and, if there is an icon, its width
        // and a gap of 4. The 73 pixels of btn_1 therefore leave at most 65 for its caption.
        const int needed = button->fontMetrics().horizontalAdvance(Shown(button->text())) +
                           (button->icon().isNull() ? 0 : button->iconSize().width() + 4) + 8;
        QVERIFY2(needed <= button->width(), name);
    }
}

namespace {

// Relative luminance, from 0 for black to 1 for white. Each sRGB channel is made linear before the
// weighting, because the stored values are not proportional to light. The three weights add up to
// 1.
double Luminance(QColor colour) {
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// WCAG 2.1's contrast ratio.
double Contrast(QColor a, QColor b) {
    // Sorting the two first makes the order of the arguments irrelevant and keeps the result at 1
    // or above. Equal colours give 1; white and black give 1.05 / 0.05 = 21.
    const double lighter = std::max(Luminance(a), Luminance(b));
    const double darker = std::min(Luminance(a), Luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

} // namespace

// WCAG 2.1 AA, read off what is drawn: selected text 4.5:1, the fields'
// borders, the check box's outline and the focus line 3:1 against what they
// stand on. Windows' own style draws its own.
void MainWindowTest::controlsStandOutEnoughToSee() {
    if (qobject_cast<korvan::gui::TFocusFrameStyle*>(QApplication::style()) == nullptr) {
        QSKIP("Only Qt's Fusion style is ours to mend");
    }
    // One picture of the whole window serves the checks on the field and the check box, so points
    // outside a control can be read as well. Points are given in the control's own coordinates and
    // mapped to the form. They are used as image pixels, which holds at a device pixel ratio of 1.
    const QImage window = form_->grab().toImage();
    const auto windowAt = [&](QWidget* widget, QPoint point) {
        return window.pixelColor(widget->mapTo(form_.get(), point));
    };
    auto* field = Child<TFilenameEdit>("ed_1");
    const int middle = field->height() / 2;
    // Samples half way up the left edge, clear of the corners: x = 0 is the border, x = 4 the
    // field's inside, and x = -3 the window's face beside the field.
    const QColor border = windowAt(field, {0, middle});
    const double borderInside = Contrast(border, windowAt(field, {4, middle}));
    const double borderOutside = Contrast(border, windowAt(field, {-3, middle}));
    qInfo("field border %.2f:1 on its white, %.2f:1 on the window", borderInside, borderOutside);
    QVERIFY2(borderInside >= 3.0, "field border on its white");
    QVERIFY2(borderOutside >= 3.0, "field border on the window");

    auto* box = Child<QCheckBox>("chk_1");
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // The style says where the indicator is, so this follows it to another place or size. The
    // leftmost column is the outline; 3 pixels to the right lies inside the box and 2 to the left
    // lies on the window.
    const QPoint edge(indicator.left(), indicator.center().y());
    const QColor outline = windowAt(box, edge);
    const double outlineInside = Contrast(outline, windowAt(box, edge + QPoint(3, 0)));
    const double outlineOutside = Contrast(outline, windowAt(box, edge - QPoint(2, 0)));
    qInfo("check box outline %.2f:1 inside, %.2f:1 outside", outlineInside, outlineOutside);
    QVERIFY2(outlineInside >= 3.0, "check box inside");
    QVERIFY2(outlineOutside >= 3.0, "check box outside");

    // Tab onto the start date selects it; Tab on to the export button shows its focus.
    Child<QWidget>("ed_2")->setFocus();
    // Tab, not setFocus(), moves the focus on, because the selection under test is the one that
    // arriving by keyboard makes. In the tab order ed_3 follows ed_2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* date = Child<TMaskEdit>("ed_3");
    QVERIFY(date->hasSelectedText());
    const QPalette palette = date->palette();
    const double selection =
        Contrast(palette.color(QPalette::Highlight), palette.color(QPalette::HighlightedText));
    QVERIFY(selection >= 4.5);
    // and the selection is drawn in that colour.
    const QImage selected = date->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int inSelectionColour = 0;
    for (int y = 0; y < selected.height(); ++y) {
        for (int x = 0; x < selected.width(); ++x) {
            inSelectionColour += selected.pixelColor(x, y) == palette.color(QPalette::Highlight);
        }
    }
    QVERIFY(inSelectionColour > 100);

    // Two steps: from ed_3 to ed_4, and from there to btn_2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* button = Child<QPushButton>("btn_2");
    QCOMPARE(QApplication::focusWidget(), button);
    const QImage focused = button->grab().toImage();
    // For a width of 113 this is 56 + 30 = 86. At that column, 3 pixels down is the focus line and
    // 6 pixels down the button's face beneath it.
    const int x = button->width() / 2 + 30; // clear of the caption
    const double focusLine = Contrast(focused.pixelColor(x, 3), focused.pixelColor(x, 6));
    qInfo("selected text %.2f:1, focus line %.2f:1", selection, focusLine);
    QVERIFY2(focusLine >= 3.0, "focus line on the button's face");
}

// Alt and the caption's number reach its control; Alt+P and F1 open the help,
// Alt+E exports.
void MainWindowTest::shortcutsReachTheNumberedControlsAndTheButtons() {
    // Alt+2 leads to ed_3, the start date, as the caption numbered 2 covers both dates. Alt+3
    // leads to ed_2, so the digits follow the captions and not the object names.
    const std::pair<int, const char*> fields[] = {
        {Qt::Key_1, "ed_1"}, {Qt::Key_2, "ed_3"}, {Qt::Key_3, "ed_2"}, {Qt::Key_4, "chk_1"}};
    for (const auto& [key, name] : fields) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(name));
    }
    QTRY_VERIFY(Child<QCheckBox>("chk_1")->isChecked()); // as a check box's mnemonic does

    korvan::gui::TForm2 help;
    // The form is lent a help window that lives on this function's stack. It is taken back below,
    // before the object goes out of scope, so that the form is not left with a dangling pointer.
    form_->SetHelpWindow(&help);
    for (const QKeyCombination key : {QKeyCombination(Qt::AltModifier, Qt::Key_P),
                                      QKeyCombination(Qt::NoModifier, Qt::Key_F1)}) {
        Reactivate(*form_);
        QWidget* opened = nullptr;
        korvan::test::CloseNextModal([&](QWidget* modal) {
            opened = modal;
            // The dialog has to be closed from inside its own event loop. Otherwise the shortcut's
            // call to show it would not return and the test would hang.
            static_cast<QDialog*>(modal)->accept();
        });
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        QTRY_COMPARE(opened, &help);
    }
    form_->SetHelpWindow(nullptr);
    Reactivate(*form_);
    SeenBox box;
    // No invoice file has been named, so the export ends in a message box. That box alone is
    // enough to show that Alt+E started it.
    korvan::test::CloseNextMessageBox(box);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(box.seen);
}

// 1.1.2007 typed and Enter pressed exports from 01-01-2007, not a bad range.
void MainWindowTest::enterInADateFieldReadsTheDateAsShown() {
    // The two records lie on either side of the start date: 31-12-2006 just outside and 01-01-2007
    // the first day inside. One line in the CSV therefore proves both that the typed date was
    // taken and that the range includes its first day.
    korvan::test::RecordBuilder before;
    before.Text(32, "przed").Date(31, 12, 2006);
    korvan::test::RecordBuilder first;
    first.Text(32, "pierwsza").Date(1, 1, 2007);
    const QString invoices = WriteInvoices(korvan::test::Concat({before, first}));
    const QString output = dir_->filePath(QStringLiteral("wynik.csv"));
    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output);
    auto* from = Child<TMaskEdit>("ed_3");
    Child<QWidget>("ed_2")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), from);
    // Tab has selected the whole date, so the typing replaces it. The short day and month must be
    // filled out to two digits, 1.1.2007 becoming 01-01-2007, before the export that Enter starts
    // reads the field.
    QTest::keyClicks(from, QStringLiteral("1.1.2007"));
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(from->Text(), QStringLiteral("01-01-2007"));
    QCOMPARE(box.text.section(u'\n', 0, 0), QStringLiteral("Koniec eksportu!"));
    QCOMPARE(korvan::test::ReadFile(korvan::gui::CoreText(output)),
             std::string("pierwsza;;;;;;;\r\n"));
}

void MainWindowTest::tabOrderFollowsTheDesign() {
    // Not the order of the numbered captions: the output file ed_2 comes before the dates, and the
    // check box follows the export button. The ninth entry repeats the first, so the last Tab must
    // wrap round to the text box.
    const QStringList expected = {
        QStringLiteral("mmo_1"), QStringLiteral("ed_1"),  QStringLiteral("btn_1"),
        QStringLiteral("ed_2"),  QStringLiteral("ed_3"),  QStringLiteral("ed_4"),
        QStringLiteral("btn_2"), QStringLiteral("chk_1"), QStringLiteral("mmo_1")};
    QStringList seen = {QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, expected);
}

void MainWindowTest::glyphsAreSharpAtEveryScale_data() {
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<qreal>("scale");
    for (const char* glyph : {"browse", "btn_2"}) {
        for (const qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
            QTest::addRow("%s at %d %%", glyph, qRound(scale * 100)) << glyph << scale;
        }
    }
}

// Drawn for the scale, not the 16-pixel picture enlarged: as many pixels as
// the scale asks for, and at whole scales not made of uniform blocks.
void MainWindowTest::glyphsAreSharpAtEveryScale() {
    QFETCH(QString, glyph);
    QFETCH(qreal, scale);
    const QIcon icon = glyph == QStringLiteral("browse") ? Child<QAction>("browse")->icon()
                                                         : Child<QPushButton>("btn_2")->icon();
    // The device pixel ratio is passed in explicitly, so every scale can be tried on one screen.
    // 16 units at 1.25 must come out as 20 pixels, at 1.5 as 24 and at 3 as 48.
    const QImage image = icon.pixmap(QSize(16, 16), scale).toImage();
    const int pixels = qRound(16 * scale);
    QCOMPARE(image.size(), QSize(pixels, pixels));
    const int block = qRound(scale);
    // The block test needs a whole number of pixels to each unit. 1.25 rounds to 1 and is too
    // small, while 1.5 rounds to 2, which differs from 1.5. Both stop here, and so does 1.0; only
    // 2.0 and 3.0 go on.
    if (block < 2 || block != scale) {
        return;
    }
    int mixedBlocks = 0;
    for (int y = 0; y < pixels; y += block) {
        for (int x = 0; x < pixels; x += block) {
            // Compares the rest of the block with its top left pixel. With a block of 2, i = 1, 2,
            // 3 gives the offsets (1,0), (0,1) and (1,1).
            for (int i = 1; i < block * block; ++i) {
                if (image.pixel(x + i % block, y + i / block) != image.pixel(x, y)) {
                    ++mixedBlocks;
                    break;
                }
            }
        }
    }
    // A picture merely enlarged by a whole factor has one colour in each of its 16 x 16 blocks and
    // would score 0. Curves and slanting edges drawn at full resolution cut through blocks.
    QVERIFY2(mixedBlocks > 10, qPrintable(QStringLiteral("%1 mixed blocks").arg(mixedBlocks)));
}

// Reached by Tab, a button draws a focus frame; the default button too, which
// is drawn as the default whether it has the focus or not.
void MainWindowTest::aFocusedButtonShowsItsFocus_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("button");
    // The first column names the control just before the button in the tab order, so that a single
    // Tab lands on the button.
    QTest::addRow("btn_1") << "ed_1"
                           << "btn_1";
    QTest::addRow("btn_2 (default)") << "ed_4"
                                     << "btn_2";
}

void MainWindowTest::aFocusedButtonShowsItsFocus() {
    QFETCH(QString, before);
    QFETCH(QString, button);
    auto* field = Child<QWidget>(before.toLatin1().constData());
    auto* pushButton = Child<QPushButton>(button.toLatin1().constData());
    field->setFocus(Qt::OtherFocusReason);
    // Taken while the field has the focus. The button's place, size and caption are the same in
    // both pictures, so what differs comes from the focus.
    const QImage unfocused = pushButton->grab().toImage();
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pushButton);
    const QImage focused = pushButton->grab().toImage();
    QCOMPARE(focused.size(), unfocused.size());
    int differing = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            differing += focused.pixel(x, y) != unfocused.pixel(x, y) ? 1 : 0;
        }
    }
    // A frame round the caption, not a pixel or two.
    QVERIFY2(differing >= 2 * (pushButton->width() + pushButton->height()) / 2,
             qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

// A control path is an object name, or "ed_1/browse" for a field's browse button.
void MainWindowTest::screenReadersHearWhatEachControlIs_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The arrow key is part of what the screen reader is told, because the browse button is
    // otherwise known only by its picture.
    const QString browse = QStringLiteral("Alt+↓: przeglądaj pliki");
    const QString date = QStringLiteral("DD-MM-RRRR");
    QTest::addRow("the window") << ""
                                << "KORVAN Faktury to CSV exporter"
                                << "";
    QTest::addRow("mmo_1") << "mmo_1"
                           << "Opis programu"
                           << "";
    QTest::addRow("ed_1") << "ed_1"
                          << "1) plik faktur KORVAN:" << browse;
    QTest::addRow("ed_1 browse") << "ed_1/browse"
                                 << "Przeglądaj…"
                                 << "Przeglądaj… (Alt+↓)";
    QTest::addRow("btn_1") << "btn_1"
                           << "pomoc"
                           << "";
    QTest::addRow("ed_2") << "ed_2"
                          << "3) zbiór wynikowy (plik CSV):" << browse;
    QTest::addRow("ed_2 browse") << "ed_2/browse"
                                 << "Przeglądaj…"
                                 << "Przeglądaj… (Alt+↓)";
    // The visible caption has the date format in the middle. For the reader it moves to the
    // description, and the name keeps the caption without it. The name of ed_4 repeats the start
    // of the caption, since "do" by itself would not say what the date is for.
    QTest::addRow("ed_3") << "ed_3"
                          << "2) zakres dat dokumentów do eksportu: od" << date;
    QTest::addRow("ed_4") << "ed_4"
                          << "2) zakres dat dokumentów do eksportu: do" << date;
    QTest::addRow("btn_2") << "btn_2"
                           << "EKSPORTUJ!"
                           << "";
    QTest::addRow("chk_1") << "chk_1"
                           << "4) sortuj kontrahentów alfabetycznie (niezaznaczenie "
                              "pozostawia klientów w szyku chronologicznym)"
                           << "";
}

void MainWindowTest::screenReadersHearWhatEachControlIs() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    const QStringList path = control.split(u'/');
    // Splitting an empty path still gives one empty part, so the window's row, which names no
    // control, passes the size check below and stays with the form.
    QWidget* widget =
        control.isEmpty() ? form_.get() : Child<QWidget>(path.constFirst().toLatin1().constData());
    if (path.size() > 1) {
        const auto buttons = widget->findChildren<QToolButton*>();
        // A field must have exactly one tool button, or the path with "/browse" would not say
        // which one is meant.
        QCOMPARE(buttons.size(), 1);
        widget = buttons.constFirst();
    }
    // Asks Qt's accessibility layer, the source that screen readers are served from, rather than
    // the widget's own properties. Names that Qt derives from captions or labels are covered too.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    if (control.isEmpty()) {
        QCOMPARE(accessible->role(), QAccessible::Window);
    }
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), description);
}

void MainWindowTest::enterRunsTheExportFromFieldsAndTheCheckBox_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"ed_1", "ed_2", "ed_3", "ed_4", "chk_1"}) {
        QTest::addRow("%s", name) << QString::fromLatin1(name);
    }
}

void MainWindowTest::enterRunsTheExportFromFieldsAndTheCheckBox() {
    QFETCH(QString, control);
    auto* widget = Child<QWidget>(control.toLatin1().constData());
    widget->setFocus();
    SeenBox box;
    // keyClick() returns only after the box has been closed, so the box can be checked right away,
    // without polling.
    korvan::test::CloseNextMessageBox(box);
    QTest::keyClick(widget, Qt::Key_Return);
    QVERIFY(box.seen);
    // The dates start out as a valid range and ed_1 is empty, so the export gets as far as the
    // file check. The message ends after the line break because there is no name to show.
    QCOMPARE(box.text, QStringLiteral("Taki plik faktur nie istnieje\n"));
}

void MainWindowTest::enterInTheTextBoxDoesNothing() {
    // Counts presses of the export button directly; waiting for a message box that should not
    // appear would prove less. Escape is tried as well, since in a dialog it would close the
    // window.
    QSignalSpy exports(Child<QPushButton>("btn_2"), &QPushButton::clicked);
    QTest::keyClick(Child<QWidget>("mmo_1"), Qt::Key_Return);
    QTest::keyClick(Child<QWidget>("mmo_1"), Qt::Key_Escape);
    QCOMPARE(exports.count(), 0);
    QVERIFY(form_->isVisible());
    QCOMPARE(Child<QPlainTextEdit>("mmo_1")->toPlainText(),
             QStringLiteral("Program do eksportu danych faktur programu KORVAN do formatu CSV"));
}

void MainWindowTest::enterOnAButtonPressesThatButton() {
    QSignalSpy help(Child<QPushButton>("btn_1"), &QPushButton::clicked);
    QSignalSpy exports(Child<QPushButton>("btn_2"), &QPushButton::clicked);
    Child<QWidget>("btn_1")->setFocus();
    // Enter must go to the button that has the focus, although btn_2 is the default button. Hence
    // both buttons are watched, and the second count has to stay at 0.
    QTest::keyClick(Child<QWidget>("btn_1"), Qt::Key_Return);
    QCOMPARE(help.count(), 1);
    QCOMPARE(exports.count(), 0);

    Reactivate(*form_);
    Child<QWidget>("btn_2")->setFocus();
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    // The Enter key of the number pad has its own key code, apart from Key_Return, and must press
    // the button as well.
    QTest::keyClick(Child<QWidget>("btn_2"), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(exports.count(), 1);
    QVERIFY(box.seen);
}

void MainWindowTest::badRangeShowsItsMessage_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("atFault");
    // The unfilled mask keeps its blanks and dashes, so an empty date is still 10 characters long.
    // The last row has two real dates in the wrong order, and there the start counts as the one at
    // fault.
    QTest::addRow("empty end") << "01-01-1995"
                               << "  -  -    "
                               << "ed_4";
    QTest::addRow("half-typed start") << "12-  -    "
                                      << "31-12-2007"
                                      << "ed_3";
    QTest::addRow("no such start") << "31-02-2007"
                                   << "31-12-2007"
                                   << "ed_3";
    QTest::addRow("no such end") << "01-01-2007"
                                 << "31-04-2007"
                                 << "ed_4";
    QTest::addRow("start after the end") << "31-12-2007"
                                         << "01-01-2007"
                                         << "ed_3";
}

// The range is judged before the file, and the focus goes where to mend it.
void MainWindowTest::badRangeShowsItsMessage() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, atFault);
    Child<TMaskEdit>("ed_3")->SetText(from);
    Child<TMaskEdit>("ed_4")->SetText(to);
    // This file does not exist either, so had the file been checked first, the other message would
    // appear.
    Child<TFilenameEdit>("ed_1")->setText(QStringLiteral("/no/such/file"));
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Niewłaściwy zakres dat!"));
    QCOMPARE(box.caption, QStringLiteral("Katastrofalny błąd"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, 1);
    Reactivate(*form_);
    QCOMPARE(QApplication::focusWidget()->objectName(), atFault);
    // The whole date, 10 characters with its dashes, is selected, so that typing replaces it at
    // once.
    QCOMPARE(Child<TMaskEdit>(atFault.toLatin1().constData())->selectedText().size(), 10);
}

void MainWindowTest::missingInvoiceFileShowsTheNameAndFocusesTheField() {
    const QString missing = dir_->filePath(QStringLiteral("brak faktur.REK"));
    // The name has a blank and is given in quotes. The message must show it without them.
    Child<TFilenameEdit>("ed_1")->setText(u'"' + missing + u'"');
    // Puts the focus on another field first. click() does not move it, so finding it on ed_1
    // afterwards shows that the window moved it there.
    Child<QWidget>("ed_3")->setFocus();
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(box.seen);
    QCOMPARE(box.text, QStringLiteral("Taki plik faktur nie istnieje\n") + missing);
    QCOMPARE(box.caption, QStringLiteral("Katastrofalny błąd"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    Reactivate(*form_);
    QCOMPARE(QApplication::focusWidget(), Child<QWidget>("ed_1"));
}

void MainWindowTest::doneWritesTheSameCsvAsTheExportRun() {
    // Zenon is written before Adam, so only sorting can bring Adam first. The third record, from
    // 1990, lies before the default start date of 01-01-1995 and must be left out, which makes the
    // count in the message 2 and not 3.
    korvan::test::RecordBuilder zenon;
    zenon.Text(32, "Zenon").Date(5, 3, 2007).Row(1, "towar \x92");
    korvan::test::RecordBuilder adam;
    adam.Text(32, "Adam").Date(6, 3, 2007);
    korvan::test::RecordBuilder old;
    old.Text(32, "Stary").Date(6, 3, 1990);
    const QString invoices = WriteInvoices(korvan::test::Concat({zenon, adam, old}));
    const QString output = dir_->filePath(QStringLiteral("wyniki eksportu.csv"));
    const QString expected = dir_->filePath(QStringLiteral("expected.csv"));

    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output); // a blank, no quotes, no such file yet
    Child<QCheckBox>("chk_1")->setChecked(true);
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(box.seen);
    // Under the designed text, what went where, for the screen reader too.
    QCOMPARE(box.text, QStringLiteral("Koniec eksportu!\nW pliku ") + output +
                           QStringLiteral(": 2 faktury."));
    QCOMPARE(box.caption, QStringLiteral("Informacja"));
    QCOMPARE(box.icon, QMessageBox::Information);

    // Runs the export directly with the same files, dates and sorting, and expects the same bytes
    // as from the window. That alone would miss an error common to both, so the text is also
    // compared with a literal, in which the record's byte 0x92 has become 0xB3.
    korvan::ExportRun(korvan::gui::CoreText(invoices), "01-01-1995", korvan::TodayText(),
                      korvan::gui::CoreText(expected), true);
    const std::string written = korvan::test::ReadFile(korvan::gui::CoreText(output));
    QCOMPARE(written, korvan::test::ReadFile(korvan::gui::CoreText(expected)));
    QCOMPARE(written, std::string("Adam;;;;;;;\r\nZenon;;;;;;;towar \xB3;\r\n"));
}

// The workbook's contents are read back by another reader elsewhere
// (workbook_test.sh); here, that the window asks for one by the name alone.
void MainWindowTest::aNameEndingInXlsxGetsAWorkbook() {
    korvan::test::RecordBuilder zenon;
    zenon.Text(32, "Zenon").Date(5, 3, 2007).Row(1, "0012");
    const QString invoices = WriteInvoices(zenon.Bytes());
    // The ending is in capitals, so the choice of a workbook must not depend on case, and the name
    // has letters outside ASCII.
    const QString output = dir_->filePath(QStringLiteral("faktury łódź.XLSX"));
    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output);
    SeenBox box;
    korvan::test::CloseNextMessageBox(box);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(box.seen);
    // One invoice takes the singular "faktura", where the test with two records expects "faktury".
    QCOMPARE(box.text, QStringLiteral("Koniec eksportu!\nW pliku ") + output +
                           QStringLiteral(": 1 faktura."));
    const std::string name = korvan::gui::CoreText(output);
    // A workbook of this kind is a ZIP archive, and those begin with the letters PK. A CSV under
    // the wrong name would fail here before its structure is looked at.
    QVERIFY(korvan::test::ReadFile(name).starts_with("PK"));
    QVERIFY(korvan::WorkbookIsWhole(korvan::os::SharedReadFile(name)));
}

void MainWindowTest::namesInAnyScriptReachTheFilesAndTheMessages_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("invoiceName");
    QTest::addColumn<QString>("csvName");
    QTest::addColumn<QString>("way"); // how the names get into the fields
    const QString polishFolder = QStringLiteral("Faktury łódź");
    const QString polishInvoices = QStringLiteral("FAKT żółć.REK");
    const QString polishCsv = QStringLiteral("wynik ąę.csv");
    for (const char* way : {"typed", "pasted", "picked"}) {
        QTest::addRow("Polish, %s", way) << polishFolder << polishInvoices << polishCsv << way;
    }
    // Outside Windows-1250, so outside a Polish Windows' ANSI code page.
    QTest::addRow("Cyrillic and Chinese, typed")
        << QStringLiteral("Фёдор 中文") << QStringLiteral("faktury ё.REK")
        << QStringLiteral("wynik 中.csv") << "typed";
    QTest::addRow("Cyrillic and Chinese, picked")
        << QStringLiteral("Фёдор 中文") << QStringLiteral("faktury ё.REK")
        << QStringLiteral("wynik 中.csv") << "picked";
}

void MainWindowTest::EnterName(TFilenameEdit& field, const QString& name, const QString& way) {
    // An earlier name must go first, as typing and pasting would otherwise add to it.
    field.clear();
    field.setFocus();
    if (way == QLatin1String("typed")) {
        // As a keyboard layout delivers letters: a key event with its text
        // (QTest's own typing knows only ASCII).
        for (const QChar letter : name) {
            // Sends one event for each UTF-16 unit, under an unknown key code, so the field has
            // just the event's text to go by. The names used here have no character that needs two
            // units.
            QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, QString(letter),
                                Qt::NoModifier);
        }
    } else if (way == QLatin1String("pasted")) {
        QApplication::clipboard()->setText(name);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    } else {
        // The handler must be in place before Alt+Down opens the dialog. A check that fails inside
        // it returns from the lambda and not from EnterName(), but still fails the test.
        korvan::test::CloseNextModal(
            [&](QWidget* modal) { QVERIFY(korvan::test::ConfirmNameInFileDialog(modal, name)); });
        QTest::keyClick(&field, Qt::Key_Down, Qt::AltModifier);
        Reactivate(*form_);
    }
}

// A name in any script, in a folder in any script, reaches the file itself:
// typed, pasted or picked in the dialog; and the messages that carry such a
// name show it as it is.
void MainWindowTest::namesInAnyScriptReachTheFilesAndTheMessages() {
    QFETCH(QString, folder);
    QFETCH(QString, invoiceName);
    QFETCH(QString, csvName);
    QFETCH(QString, way);
    QVERIFY(QDir(dir_->path()).mkdir(folder));
    // Uses the platform's own separators, since the names are compared literally with the fields
    // and the messages.
    const QString invoices = QDir::toNativeSeparators(dir_->filePath(folder + u'/' + invoiceName));
    const QString output = QDir::toNativeSeparators(dir_->filePath(folder + u'/' + csvName));
    korvan::test::RecordBuilder record;
    record.Text(32, "Zenon \x92").Date(5, 3, 2007);
    korvan::test::WriteFile(korvan::gui::CoreText(invoices), record.Bytes());
    auto* invoiceField = Child<TFilenameEdit>("ed_1");
    auto* csvField = Child<TFilenameEdit>("ed_2");

    // Before the invoice file is there to find, its name comes back whole.
    const QString missing = invoices + QStringLiteral(".brak");
    // Typed whatever the row says, because a file that does not exist cannot be picked in the
    // dialog. The quotes must be gone when the message shows the name.
    EnterName(*invoiceField, u'"' + missing + u'"', QStringLiteral("typed"));
    SeenBox missingBox;
    korvan::test::CloseNextMessageBox(missingBox);
    Child<QPushButton>("btn_2")->click();
    QCOMPARE(missingBox.text, QStringLiteral("Taki plik faktur nie istnieje\n") + missing);
    Reactivate(*form_);

    EnterName(*invoiceField, invoices, way);
    QCOMPARE(korvan::gui::FromCoreText(invoiceField->FileName()), invoices);
    // The CSV may not be the invoice file: the name in that message too.
    EnterName(*csvField, invoices, way);
    SeenBox refused;
    korvan::test::CloseNextMessageBox(refused);
    Child<QPushButton>("btn_2")->click();
    // Compares just the first line, so text that may follow it is not pinned down here.
    QCOMPARE(refused.text.section(u'\n', 0, 0),
             QStringLiteral("Plik wynikowy nie może być plikiem faktur: ") + invoices + u'.');
    Reactivate(*form_);

    EnterName(*csvField, output, way);
    SeenBox done;
    korvan::test::CloseNextMessageBox(done);
    Child<QPushButton>("btn_2")->click();
    QCOMPARE(done.text.section(u'\n', 0, 0), QStringLiteral("Koniec eksportu!"));
    QCOMPARE(korvan::test::ReadFile(korvan::gui::CoreText(output)),
             std::string("Zenon \xB3;;;;;;;\r\n"));
}

void MainWindowTest::errorsReachTheGeneralErrorReportAndTheWindowGoesOn() {
    const QString invoices = WriteInvoices(korvan::test::RecordBuilder().Bytes());
    // The folder "brak" is never made, so creating the output fails inside the export, after the
    // window's own checks on dates and file have passed. The caption therefore has to be the
    // application's title and not that of the window's own errors.
    const QString output = dir_->filePath(QStringLiteral("brak/wynik.csv"));
    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output);
    SeenBox report;
    korvan::test::CloseNextMessageBox(report);
    Child<QPushButton>("btn_2")->click();
    QVERIFY(report.seen);
    QCOMPARE(report.caption, korvan::gui::ApplicationTitle());
#ifdef Q_OS_WIN
    const int missingFolder = 3; // ERROR_PATH_NOT_FOUND
#else
    const int missingFolder = ENOENT;
#endif
    // The reason comes from the system's error text, looked up by number, so the test does not
    // depend on the system's language.
    QCOMPARE(report.text,
             QStringLiteral("Cannot create file ") + output + u'.' + u'\n' +
                 korvan::gui::FromCoreText(korvan::os::SystemErrorText(missingFolder)));
    QCOMPARE(report.icon, QMessageBox::Critical);
    QCOMPARE(Child<TFilenameEdit>("ed_2")->text(), output);
    // An hourglass set for the export must be taken down on the error path too, or it would stay
    // over the whole program.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    Reactivate(*form_);
    Child<TFilenameEdit>("ed_2")->setText(dir_->filePath(QStringLiteral("wynik.csv")));
    SeenBox done;
    korvan::test::CloseNextMessageBox(done);
    // The second export, with a folder that exists, shows that the failed one left the window in
    // working order.
    Child<QPushButton>("btn_2")->click();
    QCOMPARE(done.text.section(u'\n', 0, 0), QStringLiteral("Koniec eksportu!"));
}

void MainWindowTest::aFileSizeLimitIsAWriteErrorNotTheEndOfTheProgram() {
#ifdef Q_OS_WIN
    QSKIP("File-size limits are POSIX");
#else
    // Each record puts at least 108 characters of text into the CSV, 8 of name and 100 of row, so
    // 100 records need over 10,800 bytes and must run into the limit of 4096.
    std::vector<korvan::test::RecordBuilder> records(100);
    for (auto& record : records) {
        record.Text(32, "Kowalski").Date(5, 3, 2007).Row(1, std::string(100, 'x'));
    }
    const QString invoices = WriteInvoices(korvan::test::Concat(records));
    const QString output = dir_->filePath(QStringLiteral("wynik.csv"));
    const std::string outputName = korvan::gui::CoreText(output);
    // An earlier result stands under the output name. It must still be there, byte for byte, after
    // the failed export.
    korvan::test::WriteFile(outputName, "old;\r\n");
    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output);

    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Lowers just the soft limit and keeps the hard one, since an ordinary process may raise the
    // soft limit again only up to the hard one. The limit covers the whole process, so the test's
    // own files are written before it is set.
    const rlimit limited{4096, old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limited);
    SeenBox report;
    korvan::test::CloseNextMessageBox(report);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. The EFBIG text
    // expected below shows that the write came back with an error instead.
    Child<QPushButton>("btn_2")->click();
    ::setrlimit(RLIMIT_FSIZE, &old);

    // The checks wait until the old limit is back. A failing one returns at once and would leave
    // later tests with the small limit.
    QVERIFY(report.seen);
    QCOMPARE(report.text, QStringLiteral("Stream write error.\n") +
                              korvan::gui::FromCoreText(korvan::os::SystemErrorText(EFBIG)));
    QCOMPARE(korvan::test::ReadFile(outputName), std::string("old;\r\n"));
    // The two are the invoices and the old CSV. A third would be a partly written file left
    // behind, so hidden files are listed as well.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
#endif
}

// A named pipe fed slowly stands in for a file on a slow network share.
void MainWindowTest::aSlowExportShowsItsProgressAndEscapeKeepsTheOldCsv() {
#ifdef Q_OS_WIN
    QSKIP("A POSIX named pipe stands in for the slow share");
#else
    const QString invoices = dir_->filePath(QStringLiteral("FAKT.REK"));
    QVERIFY(::mkfifo(korvan::gui::CoreText(invoices).c_str(), 0600) == 0);
    const QString output = dir_->filePath(QStringLiteral("wynik.csv"));
    korvan::test::WriteFile(korvan::gui::CoreText(output), "old;\r\n");
    korvan::test::RecordBuilder record;
    record.Text(32, "Kowalski").Date(5, 3, 2007);
    std::atomic<bool> stop = false;
    // Has to be a thread of its own: opening a pipe for writing blocks until someone opens it for
    // reading, and that is the export running in the main thread.
    std::thread writer([&] {
        const int pipe = ::open(korvan::gui::CoreText(invoices).c_str(), O_WRONLY | O_CLOEXEC);
        const std::string ten = korvan::test::Concat(std::vector(10, record));
        // Sends ten records every 20 milliseconds, so the reading goes on for some 20 seconds at
        // most. The bound on the rounds lets the thread end even if nobody cancels.
        for (int round = 0; round < 1000 && !stop; ++round) {
            if (::write(pipe, ten.data(), ten.size()) < 0) {
                break; // the reader is gone
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(pipe);
    });
    Child<TFilenameEdit>("ed_1")->setText(invoices);
    Child<TFilenameEdit>("ed_2")->setText(output);

    QString label;
    bool hadBar = false;
    // Both handlers are set up before the click, which returns only when the export is over: this
    // one for the progress window, the next for the message that follows the cancelling.
    korvan::test::CloseNextModal(
        [&](QWidget* modal) {
            auto* progress = qobject_cast<QProgressDialog*>(modal);
            QVERIFY(progress != nullptr);
            // Let it show some progress first.
            QTRY_VERIFY(progress->labelText().contains(QLatin1String("MB")));
            // Copied out here because the checks come after the export, when the progress window
            // may no longer exist.
            label = progress->labelText();
            hadBar = progress->findChild<QProgressBar*>() != nullptr;
            QTest::keyClick(progress, Qt::Key_Escape);
        },
        10000);
    SeenBox box;
    korvan::test::CloseNextMessageBox(box, 20000);
    Child<QPushButton>("btn_2")->click();
    stop = true;
    // Joined before the checks, because a failing check returns from the function, and destroying
    // a std::thread that can still be joined ends the program.
    writer.join();
    QVERIFY2(label.startsWith(QLatin1String("Przeczytano ")), qPrintable(label));
    QVERIFY(hadBar);
    QCOMPARE(box.text, QStringLiteral("Eksport przerwany.\nPlik ") + output +
                           QStringLiteral(" pozostał bez zmian."));
    QCOMPARE(korvan::test::ReadFile(korvan::gui::CoreText(output)), std::string("old;\r\n"));
    // A pipe is not a regular file, so QDir lists it only with the System filter. The two entries
    // are the pipe and the untouched CSV, with no partial output beside them.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
#endif
}

int main(int argc, char** argv) {
    // Makes the file dialog one of Qt's own widgets, so that the test can find it as a modal
    // window and fill in the name. A native dialog would be out of its reach.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // Written out in place of Qt's ready-made test main, which would create a plain QApplication
    // and not the program's own class.
    korvan::gui::TApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
