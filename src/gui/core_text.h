#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace korvan::gui {

// File names and messages cross between the windows and the export as UTF-8
// on every system: the export's Windows file layer takes names as UTF-8 and
// widens them, and Qt reads Linux names as UTF-8 too. Windows' ANSI code page
// would lose every letter outside it (a user named Фёдор, a folder 中文).
inline std::string CoreText(const QString& text) {
    return text.toUtf8().toStdString();
}

inline QString FromCoreText(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace korvan::gui
