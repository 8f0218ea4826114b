#pragma once

#include <QProxyStyle>

namespace korvan::gui {

// Fusion, Qt's style where the desktop offers none, shows a focused push
// button only by the outline it also gives the default button, so Tab onto
// "EKSPORTUJ!" changed nothing on the screen. This style adds a focus frame
// inside the button, as Windows' styles draw one. It also gives what Fusion
// draws too faintly the contrast WCAG 2.1 AA asks: selected text 4.5:1
// against its selection, the focus lines, the fields' borders and the check
// box's outline 3:1 against what they stand on.
class TFocusFrameStyle final : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    // Wraps the application's style where it needs the frame.
    static void InstallWhereNeeded();

    // 6.1:1 with white text; 5.3:1 against the window.
    static QColor Selection() { return {0x24, 0x66, 0x9c}; }
    // 4.5:1 against a field's white, 3.9:1 against the window.
    static QColor Border() { return {0x76, 0x76, 0x76}; }

    void polish(QPalette& palette) override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace korvan::gui
