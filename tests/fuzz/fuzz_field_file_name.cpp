// Any field text -> the file name the field yields.

#include "field_file_name.h"

#include <cstdlib>
#include <string>

namespace {

bool IsSpaceOrControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = korvan::FieldFileName(text, [](const std::string&) { return false; });
    if (name.size() > text.size()) {
        std::abort();
    }
    if (text.find('"') == std::string::npos) {
        // The text less its blanks and controls at both ends.
        if (!name.empty() && (IsSpaceOrControl(name.front()) || IsSpaceOrControl(name.back()))) {
            std::abort();
        }
        if (text.find(name) == std::string::npos) {
            std::abort();
        }
    } else if (name.find('"') != std::string::npos) {
        std::abort();
    }
    // A text naming an existing file comes back whole.
    if (korvan::FieldFileName(text, [](const std::string&) { return true; }) != text) {
        std::abort();
    }
    return 0;
}
