#include "mask_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

#include <utility>

namespace korvan::gui {

namespace {
constexpr QChar kEmptyShown = u'_';
}

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99-99-9999;_"));
    connect(this, &QLineEdit::inputRejected, this, &TMaskEdit::Beep);
}

// text() drops the empty positions ("1-1-1995"); what is shown keeps them.
QString TMaskEdit::Text() const {
    QString shown = displayText();
    shown.replace(kEmptyShown, u' ');
    return shown;
}

void TMaskEdit::SetText(const QString& text) {
    setText(text);
}

void TMaskEdit::Complete() {
    QString text = Text();
    for (const int start : {0, 3}) {
        if (text.at(start).isDigit() && text.at(start + 1) == u' ') {
            text[start + 1] = text.at(start);
            text[start] = u'0';
        }
    }
    if (text != Text()) {
        SetText(text);
    }
}

QString TMaskEdit::NormalisedDate(const QString& pasted) {
    // Two-digit years are refused: which century a 07 means is a guess that
    // would export the wrong years without a word.
    static const QRegularExpression yearFirst(
        QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    static const QRegularExpression dayFirst(
        QStringLiteral("^([0-9]{1,2})([-./,])([0-9]{1,2})\\2([0-9]{4})$"));
    const QString text = pasted.trimmed();
    int day = 0;
    int month = 0;
    QString year;
    if (const auto match = yearFirst.match(text); match.hasMatch()) {
        year = match.captured(1);
        month = match.captured(2).toInt();
        day = match.captured(3).toInt();
    } else if (const auto other = dayFirst.match(text); other.hasMatch()) {
        day = other.captured(1).toInt();
        month = other.captured(3).toInt();
        year = other.captured(4);
    } else {
        return {};
    }
    if (day < 1 || day > 31 || month < 1 || month > 12) {
        return {};
    }
    return QStringLiteral("%1-%2-%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year);
}

void TMaskEdit::PasteDate() {
    const QString date = NormalisedDate(QApplication::clipboard()->text());
    if (date.isEmpty()) {
        Beep();
        return;
    }
    SetText(date);
    setCursorPosition(static_cast<int>(date.size()));
}

void TMaskEdit::focusOutEvent(QFocusEvent* event) {
    Complete();
    QLineEdit::focusOutEvent(event);
}

// The menu's Paste pastes a date as Ctrl+V does.
void TMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste")) {
            action->disconnect();
            connect(action, &QAction::triggered, this, &TMaskEdit::PasteDate);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void TMaskEdit::Beep() {
    QApplication::beep();
    emit beeped();
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
    textAtFocus_ = Text();
    dashJustPassed_ = false;
    QLineEdit::focusInEvent(event);
    // A masked field would put the cursor on its first digit and keep the
    // rest, so a short date typed over a long one became a mix of both.
    // Selected, the whole date is typed over, as in any other edit field.
    if (IsKeyboardReason(event->reason())) {
        selectAll();
    }
}

bool TMaskEdit::IsKeyboardReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (Text() != textAtFocus_) {
            SetText(textAtFocus_);
        }
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteDate();
        event->accept();
        return;
    }
    const bool dashJustPassed = std::exchange(dashJustPassed_, false);
    if (IsSeparator(event->text())) {
        // The cursor already stands past the dash the user means: take it as
        // that dash, as typed dates like 01-02-2007 need.
        if (!dashJustPassed) {
            // Typed over a selection, the separator replaces it, as a digit would.
            if (hasSelectedText()) {
                del();
            }
            JumpPastDash();
        }
        event->accept();
        return;
    }
    // Refused before the field sees it: over a selection the field would
    // first clear the selected digits.
    if (IsRefused(event->text())) {
        Beep();
        event->accept();
        return;
    }
    const int before = cursorPosition();
    QLineEdit::keyPressEvent(event);
    dashJustPassed_ = IsDashPosition(before + 1) && cursorPosition() == before + 2;
}

// Polish dates are written 31.12.2007 as often as 31-12-2007; 31/12/2007 is
// seen too, and the numeric keypad's decimal key types "," on a Polish layout.
bool TMaskEdit::IsSeparator(const QString& typed) {
    return typed == QStringLiteral("-") || typed == QStringLiteral(".") ||
           typed == QStringLiteral("/") || typed == QStringLiteral(",");
}

bool TMaskEdit::IsRefused(const QString& typed) {
    return typed.size() == 1 && typed.at(0).isPrint() && !typed.at(0).isDigit();
}

// Where the fixed dashes stand; after the digit before one, the field itself
// moves the cursor past it.
bool TMaskEdit::IsDashPosition(int position) {
    constexpr int kDayDash = 2;
    constexpr int kMonthDash = 5;
    return position == kDayDash || position == kMonthDash;
}

void TMaskEdit::mousePressEvent(QMouseEvent* event) {
    dashJustPassed_ = false;
    QLineEdit::mousePressEvent(event);
}

// A separator typed in the day or month moves past the dash that follows them;
// the year has none.
void TMaskEdit::JumpPastDash() {
    constexpr int kMonthStart = 3;
    constexpr int kYearStart = 6;
    const int position = cursorPosition();
    if (position < kMonthStart) {
        setCursorPosition(kMonthStart);
    } else if (position < kYearStart) {
        setCursorPosition(kYearStart);
    } else {
        Beep();
    }
}

} // namespace korvan::gui
