#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvan {

// Decodes into out, which has room for text.size() code units.
void DecodeWindows1250Into(std::string_view text, char16_t* out);

// Appends text decoded and encoded as UTF-8. The five bytes the code page
// leaves undefined become the C1 controls of the same numbers.
void AppendWindows1250AsUtf8(std::string& out, std::string_view text);
// How many bytes AppendWindows1250AsUtf8 appends for text.
std::size_t Windows1250AsUtf8Size(std::string_view text);

} // namespace korvan
