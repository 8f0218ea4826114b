#include "mask_edit.h"

#include <QApplication>
#include <QKeyEvent>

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

void TMaskEdit::Beep() {
    QApplication::beep();
    emit beeped();
}

void TMaskEdit::focusInEvent(QFocusEvent* event) {
    textAtFocus_ = Text();
    QLineEdit::focusInEvent(event);
}

void TMaskEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (Text() != textAtFocus_) {
            SetText(textAtFocus_);
        }
        event->accept();
        return;
    }
    if (event->text() == QStringLiteral("-")) {
        JumpPastDash();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// A "-" typed in the day or month moves past the dash that follows them;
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
