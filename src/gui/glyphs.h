#pragma once

#include <QIcon>

namespace korvan::gui {

// The two small pictures of the windows, sharp at every scale: the designed
// 16-pixel picture at 100 %, and above it the same shapes drawn at the
// screen's resolution instead of pixel-doubled.
QIcon OpenFolderGlyph(); // the browse buttons
QIcon CheckGlyph();      // "EKSPORTUJ!" and "OK"

} // namespace korvan::gui
