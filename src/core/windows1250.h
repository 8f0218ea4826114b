#pragma once

#include <string_view>

namespace korvan {

// Decodes into out, which has room for text.size() code units.
void DecodeWindows1250Into(std::string_view text, char16_t* out);

} // namespace korvan
