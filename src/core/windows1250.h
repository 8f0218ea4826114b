#pragma once

#include <QString>

#include <string_view>

namespace korvan {

QString DecodeWindows1250(std::string_view text);

// Decodes into out, which has room for text.size() code units.
void DecodeWindows1250Into(std::string_view text, char16_t* out);

} // namespace korvan
