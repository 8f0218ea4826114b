#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvan {

enum TCodePage : std::uint8_t {
    cpPlain = 0,
    cpMazovia = 1,
    cpLatin2 = 2,
    cpOverstrike = 3,
    cpWindows1250 = 4,
};

inline constexpr std::size_t kPolishLetterCount = 18;
inline constexpr std::size_t kCodePageCount = 5;

// Five length-prefixed rows, one per code page: the count byte 18, then the
// letters ą ć ę ł ń ó ś ż ź Ą Ć Ę Ł Ń Ó Ś Ż Ź in that code page.
extern const std::array<std::uint8_t, kCodePageCount*(1 + kPolishLetterCount)> PolishLetters;

// The code page of the texts handed in, and the one PolishToTarget converts to.
// Both start at cpWindows1250; the export run sets SourceCodePage to cpMazovia.
extern std::uint16_t SourceCodePage;
extern std::uint16_t TargetCodePage;

// Converts the Polish letters of text, in place, from SourceCodePage to target.
// A code page number outside 0 to 4 leaves the text unchanged.
void ConvertPolish(std::uint8_t target, std::string& text);

// A copy of text converted from SourceCodePage to TargetCodePage.
std::string PolishToTarget(std::string_view text);

// Appends what PolishToTarget(text) returns, without the copy in between.
void AppendPolishToTarget(std::string& out, std::string_view text);

// What PolishToTarget does to each byte, as a table, for callers that convert
// much text; null where a letter becomes more than one byte (to cpOverstrike).
using PolishByteMap = std::array<std::uint8_t, 256>;
const PolishByteMap* PolishToTargetByteMap();

// To the overstrike code page a letter becomes three bytes: its plain letter,
// a backspace and its mark.
inline constexpr std::size_t kOverstrikeGrowth = 3;
// Writes text, its Polish letters converted from source (0 to 4) to the
// overstrike code page, to out, which has room for kOverstrikeGrowth bytes a
// byte of text; returns the end.
char* WriteOverstrike(std::string_view text, char* out, unsigned source);

// Writes text through the map to out, which has room for it; returns the end.
inline char* ConvertBytes(std::string_view text, char* out, const PolishByteMap& map) {
    const std::size_t size = text.size();
    const char* in = text.data();
    for (std::size_t i = 0; i < size; ++i) {
        out[i] = static_cast<char>(map[static_cast<std::uint8_t>(in[i])]);
    }
    return out + size;
}

} // namespace korvan
