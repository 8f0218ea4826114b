// Any text and pair of code pages -> ConvertPolish / PolishToTarget.

#include "polish_charsets.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::size_t CountLetters(const std::string& text, unsigned codePage) {
    const auto* row = &korvan::PolishLetters[codePage * (korvan::kPolishLetterCount + 1) + 1];
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [row](char c) {
        return std::find(row, row + korvan::kPolishLetterCount, static_cast<std::uint8_t>(c)) !=
               row + korvan::kPolishLetterCount;
    }));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // 0 to 5: one number outside the table, which must leave texts alone.
    const unsigned source = data[0] % 6;
    const unsigned target = data[1] % 6;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    korvan::SourceCodePage = static_cast<std::uint16_t>(source);
    korvan::TargetCodePage = static_cast<std::uint16_t>(target);

    std::string converted = text;
    korvan::ConvertPolish(static_cast<std::uint8_t>(target), converted);
    if (korvan::PolishToTarget(text) != converted) {
        std::abort();
    }
    const bool known = source < 5 && target < 5;
    if (!known || source == target) {
        if (converted != text) {
            std::abort();
        }
    } else if (target == korvan::cpOverstrike) {
        if (converted.size() != text.size() + 2 * CountLetters(text, source)) {
            std::abort();
        }
    } else if (converted.size() != text.size()) {
        std::abort();
    }

    // Mazovia -> Windows-1250 -> Mazovia gives the text back when it held no
    // byte that is a letter in Windows-1250 only.
    korvan::SourceCodePage = korvan::cpMazovia;
    std::string there = text;
    korvan::ConvertPolish(korvan::cpWindows1250, there);
    if (CountLetters(text, korvan::cpWindows1250) == 0) {
        korvan::SourceCodePage = korvan::cpWindows1250;
        korvan::ConvertPolish(korvan::cpMazovia, there);
        if (there != text) {
            std::abort();
        }
    }
    return 0;
}
