// The date field: typing under its mask, Escape.

#include "application.h"
#include "mask_edit.h"

#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using korvan::gui::TMaskEdit;

namespace {
// In the table's cursor column: the field reached by the keyboard instead.
constexpr int kByTab = -1;
// Both markers are negative so that they can't be mistaken for a real cursor position, which
// starts at 0; dateFieldTyping branches on them.
constexpr int kByBacktab = -2;
} // namespace

// Qt Test runs the private slots by itself. A slot ending in _data fills the table for the slot it
// is named after, and init and cleanup run around each row, so no row sees text, focus or
// selection left by the one before.
class MaskEditTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dateFieldTyping_data();
    void dateFieldTyping();
    void dateFieldCompletesAOneDigitDayAndMonthOnLeaving_data();
    void dateFieldCompletesAOneDigitDayAndMonthOnLeaving();
    void dateFieldTakesAPastedDateInTheCommonForms_data();
    void dateFieldTakesAPastedDateInTheCommonForms();
    void dateFieldEscapeRestoresTheTextItHadOnFocus();
    void dateFieldClickedPlacesTheCursorAndSelectsNothing();

private:
    // Owns the window and, as their parent, the two fields below. Those are plain pointers, good
    // only between init and cleanup.
    std::unique_ptr<QWidget> host_;
    TMaskEdit* field_ = nullptr;
    QLineEdit* other_ = nullptr; // somewhere for the focus to go
};

void MaskEditTest::init() {
    host_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(host_.get());
    // The field is created before other_, and Tab follows that order. With just two stops in the
    // window, both Tab and Shift+Tab from other_ arrive at the field, which the keyboard rows rely
    // on.
    field_ = new TMaskEdit(host_.get());
    other_ = new QLineEdit(host_.get());
    layout->addWidget(field_);
    layout->addWidget(other_);
    host_->show();
    host_->activateWindow();
    // Focus only takes effect in an active window, so every later check of focusWidget depends on
    // this wait. If it fails, the row is not run.
    QVERIFY(QTest::qWaitForWindowActive(host_.get()));
}

void MaskEditTest::cleanup() {
    host_.reset();
}

// Each row gives the text to start from, the cursor position or a Tab marker, the keys, the text
// expected afterwards and how many keys are refused with a beep.
void MaskEditTest::dateFieldTyping_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    // Ten characters, blanks where digits are missing: day at 0 and 1, month at 3 and 4, year from
    // 6 to 9.
    const QString empty = QStringLiteral("  -  -    ");
    // Typing checks digits, not the calendar: 31 February stays as typed.
    QTest::addRow("full date") << empty << 0 << "31022007"
                               << "31-02-2007" << 0;
    QTest::addRow("day only") << empty << 0 << "12"
                              << "12-  -    " << 0;
    QTest::addRow("letter refused") << empty << 0 << "a" << empty << 1;
    QTest::addRow("letters among digits") << empty << 0 << "1x2y"
                                          << "12-  -    " << 2;
    // The 1 fills position 0, the dash moves the cursor from 1 to the month at 3, and the 3 lands
    // there. Position 1 stays blank; nothing is padded while typing.
    QTest::addRow("dash jumps past the day") << empty << 0 << "1-3"
                                             << "1 -3 -    " << 0;
    QTest::addRow("dash jumps past the month") << empty << 0 << "1-3-2007"
                                               << "1 -3 -2007" << 0;
    // After the day's or month's second digit the cursor has passed the dash
    // by itself: a "-" typed then is that dash.
    QTest::addRow("dashes typed with the date") << empty << 0 << "01-02-2007"
                                                << "01-02-2007" << 0;
    // The dash after 05 is the one already passed, so 20 goes into the month and 07 into the first
    // half of the year. Month 20 raises no beep here.
    QTest::addRow("dash after a full day") << empty << 0 << "05-2007"
                                           << "05-20-07  " << 0;
    QTest::addRow("one-digit day and month") << empty << 0 << "1-2-2007"
                                             << "1 -2 -2007" << 0;
    QTest::addRow("no dashes typed") << empty << 0 << "01022007"
                                     << "01-02-2007" << 0;
    QTest::addRow("dash alone") << empty << 0 << "-" << empty << 0;
    QTest::addRow("dash alone, then the month") << empty << 0 << "-07"
                                                << "  -07-    " << 0;
    // The first dash is absorbed with the cursor already at 3; the second moves it on to the year
    // at 6 and leaves the month blank.
    QTest::addRow("second dash after a passed one jumps") << empty << 0 << "01--2007"
                                                          << "01-  -2007" << 0;
    QTest::addRow("dash in the year refused") << empty << 6 << "-" << empty << 1;
    // Without a selection, digits replace those under the cursor and the rest of the date stays.
    QTest::addRow("overwrites a date") << QStringLiteral("01-01-1995") << 0 << "15"
                                       << "15-01-1995" << 0;
    QTest::addRow("blank refused") << empty << 0 << " " << empty << 1;

    // Dots and slashes as Polish dates are written; in the year refused.
    QTest::addRow("dotted date") << empty << 0 << "31.12.2007"
                                 << "31-12-2007" << 0;
    QTest::addRow("short dotted date") << empty << 0 << "1.1.2007"
                                       << "1 -1 -2007" << 0;
    QTest::addRow("slashed date") << empty << 0 << "1/2/2007"
                                  << "1 -2 -2007" << 0;
    QTest::addRow("dot in the year refused") << empty << 6 << "." << empty << 1;
    QTest::addRow("slash in the year refused") << empty << 6 << "/" << empty << 1;
    // The numeric keypad's decimal key on a Polish layout.
    QTest::addRow("keypad comma date") << empty << 0 << "1,1,2007"
                                       << "1 -1 -2007" << 0;
    QTest::addRow("comma in the year refused") << empty << 6 << "," << empty << 1;

    // Reached by Tab or Shift+Tab the whole date is selected: what is typed
    // starts the date over and never mixes with the old digits.
    const QString start = QStringLiteral("01-01-1995");
    const QString today = QStringLiteral("16-12-2026");
    QTest::addRow("short date after Tab") << start << kByTab << "1-1-2007"
                                          << "1 -1 -2007" << 0;
    QTest::addRow("short date after Shift+Tab") << today << kByBacktab << "1-2-2007"
                                                << "1 -2 -2007" << 0;
    QTest::addRow("full date after Tab") << today << kByTab << "05032007"
                                         << "05-03-2007" << 0;
    QTest::addRow("dotted date after Tab") << start << kByTab << "1.1.2007"
                                           << "1 -1 -2007" << 0;
    // A separator also starts the selected date over: the old digits go, the day stays blank and 5
    // lands in the month.
    QTest::addRow("separator first after Tab") << start << kByTab << "-5-2007"
                                               << "  -5 -2007" << 0;
    // A refused key must not clear the selected date first.
    QTest::addRow("letter after Tab keeps the date") << start << kByTab << "a" << start << 1;
}

void MaskEditTest::dateFieldTyping() {
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    TMaskEdit* field = field_;
    if (cursor == kByTab || cursor == kByBacktab) {
        field->SetText(start);
        other_->setFocus();
        QTest::keyClick(other_, cursor == kByTab ? Qt::Key_Tab : Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), field);
        // All ten characters, dashes included, must be selected before the first key is typed.
        QCOMPARE(field->selectedText().size(), 10);
    } else {
        field->setFocus();
        field->SetText(start);
        // Placing the cursor also drops any selection, so these rows type into the text instead of
        // replacing it.
        field->setCursorPosition(cursor);
    }
    // Created after the set-up, so that only the beeps caused by the keys are counted.
    QSignalSpy beeped(field, &TMaskEdit::beeped);
    QTest::keyClicks(field, keys);
    QCOMPARE(field->Text(), text);
    QCOMPARE(field->Text().size(), 10);
    QCOMPARE(beeped.count(), beeps);
    // Leaving a half-filled field shows nothing.
    other_->setFocus();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void MaskEditTest::dateFieldCompletesAOneDigitDayAndMonthOnLeaving_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("left");
    QTest::addRow("dotted") << "1.1.2007"
                            << "01-01-2007";
    QTest::addRow("two-digit day") << "15.3.2007"
                                   << "15-03-2007";
    QTest::addRow("keypad comma") << "1,1,2007"
                                  << "01-01-2007";
    QTest::addRow("dashed") << "1-1-2007"
                            << "01-01-2007";
    // Only a half-filled part is completed: the 5 becomes 05, while the empty day stays blank.
    QTest::addRow("month only") << "-5-2007"
                                << "  -05-2007";
    QTest::addRow("full date") << "31122007"
                               << "31-12-2007";
    QTest::addRow("half a day, nothing else") << "1"
                                              << "01-  -    ";
    QTest::addRow("two-digit day alone") << "12"
                                         << "12-  -    ";
}

// What is shown is what the export reads: 1_-1_-2007 would read as no date.
void MaskEditTest::dateFieldCompletesAOneDigitDayAndMonthOnLeaving() {
    QFETCH(QString, keys);
    QFETCH(QString, left);
    TMaskEdit* field = field_;
    field->SetText(QStringLiteral("  -  -    "));
    other_->setFocus();
    QTest::keyClick(other_, Qt::Key_Tab);
    QTest::keyClicks(field, keys);
    // The completion happens as the focus leaves, so the text is compared only after this Tab.
    QTest::keyClick(field, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != field);
    QCOMPARE(field->Text(), left);
}

void MaskEditTest::dateFieldTakesAPastedDateInTheCommonForms_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    // Must equal the text the test sets before pasting. A row expecting it counts as refused and
    // needs one beep, so an accepted date must never be 01-01-1995.
    const QString before = QStringLiteral("01-01-1995");
    QTest::addRow("ISO") << "2007-01-31"
                         << "31-01-2007";
    QTest::addRow("dotted") << "31.01.2007"
                            << "31-01-2007";
    QTest::addRow("slashed") << "31/01/2007"
                             << "31-01-2007";
    // A pasted date is completed at once, without leaving the field.
    QTest::addRow("one-digit month") << "31-1-2007"
                                     << "31-01-2007";
    QTest::addRow("keypad commas") << "1,2,2007"
                                   << "01-02-2007";
    QTest::addRow("with blanks and a line end") << " 31.1.2007\r\n"
                                                << "31-01-2007";
    // Refused, with a beep: the century of 07 would be a guess.
    QTest::addRow("two-digit year") << "31.1.07" << before;
    QTest::addRow("mixed separators") << "31.01/2007" << before;
    // A year-first date is read as year, month, day; 13 is not taken for the day instead.
    QTest::addRow("no month 13") << "2007-13-01" << before;
    QTest::addRow("no day 32") << "32.01.2007" << before;
    QTest::addRow("words") << "jutro" << before;
    QTest::addRow("empty") << "" << before;
}

void MaskEditTest::dateFieldTakesAPastedDateInTheCommonForms() {
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    TMaskEdit* field = field_;
    // Both paste shortcuts run within one row, so text, selection, clipboard and beep count are
    // set anew on each turn.
    for (const QKeyCombination paste : {QKeyCombination(Qt::ControlModifier, Qt::Key_V),
                                        QKeyCombination(Qt::ShiftModifier, Qt::Key_Insert)}) {
        field->SetText(QStringLiteral("01-01-1995"));
        field->setFocus();
        field->selectAll();
        QApplication::clipboard()->setText(pasted);
        QSignalSpy beeped(field, &TMaskEdit::beeped);
        QTest::keyClick(field, paste.key(), paste.keyboardModifiers());
        QCOMPARE(field->Text(), text);
        QCOMPARE(beeped.count(), text == QLatin1String("01-01-1995") ? 1 : 0);
    }
}

void MaskEditTest::dateFieldEscapeRestoresTheTextItHadOnFocus() {
    TMaskEdit* field = field_;
    other_->setFocus();
    // Set while the focus is elsewhere, so this is the text the field holds when the focus arrives
    // and the one Escape must bring back.
    field->SetText(QStringLiteral("05-03-2007"));
    field->setFocus();
    field->setCursorPosition(0);
    QTest::keyClicks(field, QStringLiteral("11"));
    // Proves that the text did change; otherwise the check after Escape would pass on an untouched
    // field.
    QCOMPARE(field->Text(), QStringLiteral("11-03-2007"));
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->Text(), QStringLiteral("05-03-2007"));
    // Escape must stop at the field and not close the window around it.
    QVERIFY(host_->isVisible());
}

void MaskEditTest::dateFieldClickedPlacesTheCursorAndSelectsNothing() {
    TMaskEdit* field = field_;
    field->SetText(QStringLiteral("01-01-1995"));
    other_->setFocus();
    // Focus gained by mouse, unlike Tab, must not select the date, or the next digit would wipe
    // it.
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    QCOMPARE(QApplication::focusWidget(), field);
    QVERIFY(!field->hasSelectedText());
    // The exact position depends on font and width, so the test asks only that the cursor has left
    // the start.
    QVERIFY(field->cursorPosition() > 0);
}

int main(int argc, char** argv) {
    // Must exist before any widget; the first ones are made in init, under qExec. Declared before
    // the test object, it also outlives it.
    korvan::gui::TApplication app(argc, argv);
    MaskEditTest test;
    // Zero only if all tests passed, which makes it the exit code; the arguments can pick single
    // tests or rows.
    return QTest::qExec(&test, argc, argv);
}

#include "mask_edit_test.moc"
