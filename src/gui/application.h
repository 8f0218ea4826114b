#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "errors.h"

#include <exception>
#include <string>

namespace korvan::gui {

// The title derived from the program file's name: no folder, cut at the first
// ".", every character after the first in lower case ("EKSPORT.EXE" -> "Eksport").
QString ApplicationTitle(const QString& programFile);

// The title of the running program.
QString ApplicationTitle();

// Registers the pictures; the windows call it before they load any.
void InitResources();

// The windows' designed fonts: "MS Sans Serif" 8 and 10 points.
inline constexpr int kDesignFontPixels = 11;
inline constexpr int kLargeDesignFontPixels = 13;
// Where the designed font is a bitmap font that cannot be drawn at that
// size, an outline font stands in.
QFont DesignFont(int pixelSize, bool bold = false);

// Whether the family draws text of that pixel size with its own glyphs: an
// outline font always, a bitmap font only at a size it holds, unscaled.
bool DrawsAtItsOwnSize(const QString& family, int pixelSize);

// The program's icon, for both windows.
QIcon ProgramIcon();

// Centres a shown window, frame included, on its screen, never with its
// top-left corner off the screen.
void CentreOnScreen(QWidget& window);

// A modal box with one OK button, modal to the whole program. When it closes,
// the window that was active is active again with its focus where it was.
void ShowMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon);

// The general error report: the error's message (with the full-stop rule),
// and the system's reason on a line of its own where there is one, under the
// application title, with the stop icon.
void ReportError(const std::string& message, const std::string& reason = {});

// Runs a handler and reports what escapes it. Qt's event loop must not see
// exceptions, so every handler of the windows goes through here.
template <typename Handler> void Guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (const korvan::Exception& error) {
        ReportError(error.what(), error.Reason());
    } catch (const std::exception& error) {
        ReportError(error.what());
    } catch (...) {
        ReportError("Unknown error");
    }
}

// Catches, as a last resort, whatever a handler let through.
class TApplication final : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace korvan::gui
