#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

namespace os {
class Collation;
}

// What the sort reads its keys from: the ranks of single bytes (TPrimaryRanks)
// where the platform tells them, else the platform's sort keys of whole lines.
// Tests ask for the sort keys where the ranks would do too.
enum class TSortKeys { Ranks, PlatformSortKeys };

// Where each Windows-1250 line goes, sorted case-insensitively by the
// collation of the user's locale (Polish where the locale is C or unset):
// positions in lines, for a caller that writes each line in another form than
// the one it is sorted by. Equal lines all stay, in their order.
std::vector<std::uint32_t> SortOrder(std::span<const std::string_view> lines,
                                     TSortKeys keys = TSortKeys::Ranks);

// The sort with its collation loaded, for a caller that holds many lines
// before it sorts them: made first, a run that cannot load the collation (no
// memory left for the library, say) fails before it has read anything, and a
// run short of memory fails as that, not as a missing library.
class TLineSorter final {
public:
    explicit TLineSorter(TSortKeys keys = TSortKeys::Ranks);
    ~TLineSorter();
    TLineSorter(const TLineSorter&) = delete;
    TLineSorter& operator=(const TLineSorter&) = delete;

    std::vector<std::uint32_t> Order(std::span<const std::string_view> lines);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// What the sort knows of each Windows-1250 byte at the primary level (letters,
// case and accents aside), learnt from the collation: most lines differ there,
// and comparing ranks of bytes is far cheaper than asking the collation.
class TPrimaryRanks final {
public:
    // None where the platform tells nothing of single characters.
    static std::unique_ptr<TPrimaryRanks> Of(const os::Collation& collation);

    // The byte's place in primary order from 1; 0 where it weighs nothing.
    std::uint8_t Rank(char byte) const { return bytes_[static_cast<std::uint8_t>(byte)].rank; }
    // Whether the byte at position weighs other than by its rank alone: it
    // weighs as several characters, or with the ones after it.
    bool WeighsByContext(std::string_view line, std::size_t position) const {
        const Mark mark = bytes_[static_cast<std::uint8_t>(line[position])].mark;
        return mark != Mark::None && (mark == Mark::Expands || ContractionAt(line, position));
    }
    // The first byte from position on that weighs something at this level or
    // weighs by its context; the line's size where none is left.
    std::size_t NextWeighing(std::string_view line, std::size_t position) const {
        while (position < line.size() && Rank(line[position]) == 0 &&
               !WeighsByContext(line, position)) {
            ++position;
        }
        return position;
    }
    // Whether lines that share the bytes before position weigh alike up to
    // it: no run that weighs together can begin before it and reach past it.
    bool PartsCleanlyAt(std::string_view line, std::size_t position) const;
    // The primary order of two lines, 0 where they weigh the same; nullopt
    // where a byte weighs by its context before they part.
    std::optional<int> Compare(std::string_view a, std::string_view b) const;

private:
    TPrimaryRanks() = default;
    bool ContractionAt(std::string_view line, std::size_t position) const;

    enum class Mark : std::uint8_t { None, ContractionStart, Expands };
    struct ByteFacts {
        std::uint8_t rank = 0;
        Mark mark = Mark::None;
    };
    static bool MarkBytesBeginningAlike(std::array<ByteFacts, 256>& bytes,
                                        const std::array<std::uint8_t, 256>& order,
                                        const std::array<char16_t, 256>& decoded,
                                        const os::Collation& primary);
    std::array<ByteFacts, 256> bytes_{};
    std::vector<std::string> contractions_;
    std::size_t longestContraction_ = 0;
};

} // namespace korvan
