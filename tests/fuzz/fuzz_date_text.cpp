// Any text -> DateTextToDate; any packed date -> PackedDateToText -> DateTextToDate.

#include "date_text.h"
#include "errors.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void CheckDateValue(korvan::TDateValue date) {
    if (std::floor(date) != date || (date != 0 && (date < -693593 || date > 2958465))) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        CheckDateValue(korvan::DateTextToDate(text));
    } catch (const korvan::EConvertError& error) {
        // The message names a piece of at most four characters, as cut. A
        // message is a C string: a NUL in the piece cuts it short.
        if (text.find('\0') != std::string::npos) {
            return 0;
        }
        const std::string message = error.what();
        const std::string tail = "' is not a valid integer value";
        if (message.size() < 1 + tail.size() || message.front() != '\'' ||
            message.compare(message.size() - tail.size(), tail.size(), tail) != 0 ||
            message.size() - 1 - tail.size() > 4) {
            std::abort();
        }
    }

    if (size >= 4) {
        std::uint32_t packed = 0;
        std::memcpy(&packed, data, 4);
        const std::string rendered = korvan::PackedDateToText(packed);
        if (rendered.size() < 7 || rendered.size() > 13) {
            std::abort();
        }
        const unsigned day = packed & 0xFFU;
        const unsigned month = (packed >> 8) & 0xFFU;
        try {
            CheckDateValue(korvan::DateTextToDate(rendered));
        } catch (const korvan::EConvertError&) {
            if (day < 100 && month < 100) {
                std::abort();
            }
        }
    }
    return 0;
}
