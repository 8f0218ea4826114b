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
    QLineEdit::keyPressEvent(event);
}

} // namespace korvan::gui
