#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace korvan::gui {

// Where the browse dialog opens: an existing folder (empty: where it was last
// left) and the name to show in its name box.
struct TBrowseStart {
    QString folder;
    QString name;
};

// The system's own dialog for picking a file to open, where the system has
// one that keeps nothing of ours in shared places. Qt's dialog writes its
// history under Qt's name (on Windows in HKCU\Software\QtProject, which our
// uninstaller could not take away without taking other programs' with it).
bool HasNativeFileDialog();

// The chosen file's full name, or nothing when the user cancelled.
std::optional<QString> PickFileNatively(QWidget* parent, const QString& title,
                                        const TBrowseStart& start);

} // namespace korvan::gui
