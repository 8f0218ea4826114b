#pragma once

#include <QProxyStyle>

namespace korvan::gui {

// Fusion, Qt's style where the desktop offers none, shows a focused push
// button only by the outline it also gives the default button, so Tab onto
// "EKSPORTUJ!" changed nothing on the screen. This style adds a focus frame
// inside the button, as Windows' styles draw one.
class TFocusFrameStyle final : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;

    // Wraps the application's style where it needs the frame.
    static void InstallWhereNeeded();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace korvan::gui
