// Any field -> WorkbookCellText. A reader decodes each _xHHHH_ of a cell as one
// character, in one pass from the left (here "x" of either case, to be strict):
// the cell must give the field's characters back, and hold no character that
// XML cannot.

#include "windows1250.h"
#include "workbook_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string Decoded(std::string_view cell) {
    std::string out;
    for (std::size_t i = 0; i < cell.size();) {
        const std::string_view rest = cell.substr(i);
        if (rest.size() >= 7 && rest[0] == '_' && (rest[1] == 'x' || rest[1] == 'X') &&
            IsHex(rest[2]) && IsHex(rest[3]) && IsHex(rest[4]) && IsHex(rest[5]) &&
            rest[6] == '_') {
            AppendUtf8(out, std::strtoul(std::string(rest.substr(2, 4)).c_str(), nullptr, 16));
            i += 7;
        } else {
            out.push_back(cell[i++]);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string field(reinterpret_cast<const char*>(data), size);
    const std::string cell = korvan::WorkbookCellText(field);
    for (const char c : cell) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 && byte != '\t' && byte != '\n') {
            std::abort();
        }
    }
    std::string expected;
    korvan::AppendWindows1250AsUtf8(expected, field);
    if (Decoded(cell) != expected) {
        std::abort();
    }
    return 0;
}
