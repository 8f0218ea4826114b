#include "platform/native_file_dialog.h"

namespace korvan::gui {

// Qt's dialog is the one: its history lands in the user's own configuration.
bool HasNativeFileDialog() {
    return false;
}

std::optional<QString> PickFileNatively(QWidget*, const QString&, const TBrowseStart&) {
    return std::nullopt;
}

} // namespace korvan::gui
