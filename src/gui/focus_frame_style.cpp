#include "focus_frame_style.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

namespace korvan::gui {

void TFocusFrameStyle::InstallWhereNeeded() {
    // The other styles (Windows' own among them) draw a button's focus.
    if (QApplication::style()->name() == QStringLiteral("fusion")) {
        QApplication::setStyle(new TFocusFrameStyle(QStringLiteral("fusion")));
    }
}

void TFocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option,
                                   QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    const bool focusShown =
        option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange);
    if (element != CE_PushButton || !focusShown) {
        return;
    }
    // A line in the highlight colour just inside the bevel, as Fusion
    // outlines a focused field.
    constexpr int kInset = 3;
    constexpr qreal kRadius = 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(QRectF(option->rect.adjusted(kInset, kInset, -kInset, -kInset))
                                 .translated(0.5, 0.5)
                                 .adjusted(0, 0, -1, -1),
                             kRadius, kRadius);
    painter->restore();
}

} // namespace korvan::gui
