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

void TFocusFrameStyle::polish(QPalette& palette) {
    QProxyStyle::polish(palette);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, Selection());
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
}

// Fusion's outlines are the window's colour darkened, 2:1 against a field;
// drawn over in a darker grey. A focused field keeps Fusion's focus outline,
// which the darker selection colour makes strong enough.
void TFocusFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool outlined = element == PE_FrameLineEdit || element == PE_IndicatorCheckBox ||
                          (element == PE_Frame && option->rect.height() > 4);
    if (!outlined || (element == PE_FrameLineEdit && option->state.testFlag(State_HasFocus))) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Border(), 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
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
