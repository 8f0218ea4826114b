/*
 * Converts text between single-byte code pages by finding which Polish letter a byte stands for in
 * the source and writing the byte at the same position in the target's row. Tables built at
 * compile time from kPolishLetters make this one look-up a byte, except towards cpOverstrike,
 * where WriteOverstrike turns a letter into three bytes. The public conversions read the global
 * SourceCodePage at each call, and those without a target argument read TargetCodePage too, so
 * both must be set before text is converted.
 */
#include "polish_charsets.h"

#include <optional>
#include <utility>

namespace korvan {

namespace {
// clang-format off
constexpr std::array<std::uint8_t, kCodePageCount * (1 + kPolishLetterCount)> kPolishLetters = {
    // cpPlain
    0x12, 0x61, 0x63, 0x65, 0x6C, 0x6E, 0x6F, 0x73, 0x7A, 0x7A,
          0x41, 0x43, 0x45, 0x4C, 0x4E, 0x4F, 0x53, 0x5A, 0x5A,
    // cpMazovia
    0x12, 0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA7, 0xA6,
          0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA1, 0xA0,
    // cpLatin2
    0x12, 0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xBE, 0xAB,
          0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0xBD, 0x8D,
    // cpOverstrike: the mark struck over the base letter
    0x12, 0x2C, 0x27, 0x2C, 0x2F, 0x27, 0x27, 0x27, 0x27, 0x60,
          0x2C, 0x27, 0x2C, 0x2F, 0x27, 0x27, 0x27, 0x2D, 0x27,
    // cpWindows1250
    0x12, 0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0xBF, 0x9F,
          0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0xAF, 0x8F,
};
// clang-format on
} // namespace

const std::array<std::uint8_t, kCodePageCount*(1 + kPolishLetterCount)> PolishLetters =
    kPolishLetters;

// With both at the same value, conversion copies text unchanged.
std::uint16_t SourceCodePage = cpWindows1250;
std::uint16_t TargetCodePage = cpWindows1250;

namespace {

constexpr std::uint8_t kBackspace = 0x08;

bool IsKnownCodePage(unsigned codePage) {
    return codePage < kCodePageCount;
}

// Skips the byte that leads each row. Rows are 19 bytes long, so codePage 1, position 0 is index 1
// * 19 + 1 = 20, which holds 0x86.
constexpr std::uint8_t LetterAt(unsigned codePage, std::size_t position) {
    return kPolishLetters[codePage * (1 + kPolishLetterCount) + 1 + position];
}

constexpr std::uint8_t kNoLetter = 0xFF;
using LetterIndex = std::array<std::array<std::uint8_t, 256>, kCodePageCount>;

// Byte -> letter position for every code page. The first position holding a
// byte wins, so repeated bytes of the plain and overstrike rows map to their
// first letter.
constexpr LetterIndex MakeLetterIndex() {
    LetterIndex index{};
    for (auto& row : index) {
        // Position 0 is a real letter, so the zeros from initialization could not mark a byte as
        // no letter.
        row.fill(kNoLetter);
    }
    for (unsigned codePage = 0; codePage < kCodePageCount; ++codePage) {
        // Counting down lets the lowest position be stored last and stay: 0x7A stands at positions
        // 7 and 8 of the plain row and ends up as 7.
        for (std::size_t position = kPolishLetterCount; position-- > 0;) {
            index[codePage][LetterAt(codePage, position)] = static_cast<std::uint8_t>(position);
        }
    }
    return index;
}

constexpr LetterIndex kLetterIndex = MakeLetterIndex();

using ByteMap = PolishByteMap;

// For every pair of code pages, the byte each byte becomes: the conversions
// that keep the length are then one table look-up a byte.
constexpr std::array<std::array<ByteMap, kCodePageCount>, kCodePageCount> MakeByteMaps() {
    std::array<std::array<ByteMap, kCodePageCount>, kCodePageCount> maps{};
    for (unsigned source = 0; source < kCodePageCount; ++source) {
        for (unsigned target = 0; target < kCodePageCount; ++target) {
            for (unsigned b = 0; b < 256; ++b) {
                const std::uint8_t position = kLetterIndex[source][b];
                // From Mazovia to Windows-1250, 0x86 is position 0 and becomes 0xB9. For the
                // overstrike target these maps hold the mark alone, without its base letter, so
                // ByteMapFor does not hand them out.
                maps[source][target][b] = position == kNoLetter ? static_cast<std::uint8_t>(b)
                                                                : LetterAt(target, position);
            }
        }
    }
    return maps;
}

constexpr auto kByteMaps = MakeByteMaps();

std::optional<std::size_t> FindLetter(unsigned codePage, std::uint8_t b) {
    const std::uint8_t position = kLetterIndex[codePage][b];
    if (position == kNoLetter) {
        return std::nullopt;
    }
    return position;
}

constexpr ByteMap MakeIdentity() {
    ByteMap identity{};
    for (unsigned b = 0; b < 256; ++b) {
        identity[b] = static_cast<std::uint8_t>(b);
    }
    return identity;
}

constexpr ByteMap kIdentity = MakeIdentity();

// Null where a letter becomes more than one byte (to the overstrike code page).
const ByteMap* ByteMapFor(unsigned source, unsigned target) {
    // This test comes first so that overstrike to overstrike is a plain copy, and so that an
    // unknown code page leaves bytes unchanged instead of indexing outside the tables.
    if (target == source || !IsKnownCodePage(source) || !IsKnownCodePage(target)) {
        return &kIdentity;
    }
    return target == cpOverstrike ? nullptr : &kByteMaps[source][target];
}

// Appends after what out already holds. The text must not point into out, because resizing may
// move the buffer.
void AppendConverted(std::string& out, unsigned target, std::string_view text) {
    const ByteMap* map = ByteMapFor(SourceCodePage, target);
    const std::size_t start = out.size();
    if (map == nullptr) {
        out.resize(start + kOverstrikeGrowth * text.size());
        // Trims the worst-case room to what was written, counted from the start of out: 10 bytes
        // already there plus 4 of text with one letter give 10 + 3 + 3 = 16.
        out.resize(static_cast<std::size_t>(
            WriteOverstrike(text, out.data() + start, SourceCodePage) - out.data()));
        return;
    }
    out.resize(start + text.size());
    ConvertBytes(text, out.data() + start, *map);
}

} // namespace

// Writes base letter, backspace, mark: 0xB9 in Windows-1250 becomes 0x61 0x08 0x2C. The caller
// provides up to three bytes of room for each input byte and a source below kCodePageCount, as
// neither is checked; the return value is the end of the output.
char* WriteOverstrike(std::string_view text, char* out, unsigned source) {
    for (const char c : text) {
        const auto position = FindLetter(source, static_cast<std::uint8_t>(c));
        if (!position) {
            *out++ = c;
            continue;
        }
        *out++ = static_cast<char>(LetterAt(cpPlain, *position));
        *out++ = static_cast<char>(kBackspace);
        *out++ = static_cast<char>(LetterAt(cpOverstrike, *position));
    }
    return out;
}

// Reads text as SourceCodePage whatever it went through before, so a second call would convert
// converted bytes again.
void ConvertPolish(std::uint8_t target, std::string& text) {
    std::string converted;
    converted.reserve(text.size());
    AppendConverted(converted, target, text);
    text = std::move(converted);
}

std::string PolishToTarget(std::string_view text) {
    std::string converted;
    AppendPolishToTarget(converted, text);
    return converted;
}

const PolishByteMap* PolishToTargetByteMap() {
    // Only the low byte of TargetCodePage counts, so 0x0102 acts as 2. The map fits the code pages
    // as they are now: ask again after changing either, and expect null for overstrike.
    return ByteMapFor(SourceCodePage, TargetCodePage & 0xFFU);
}

void AppendPolishToTarget(std::string& out, std::string_view text) {
    AppendConverted(out, TargetCodePage & 0xFFU, text);
}

} // namespace korvan
