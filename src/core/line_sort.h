#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace korvan {

// Sorts Windows-1250 lines case-insensitively by the collation of the user's
// locale (Polish where the locale is C or unset). Equal lines all stay.
void SortLines(std::vector<std::string_view>& lines);

// The same sort as positions in lines, for a caller that writes each line in
// another form than the one it is sorted by, and that knows beforehand how
// many lines it may have: what the sort needs of the collation for many lines
// can be made by Prepare, on a thread that has time while the lines are still
// being gathered.
class TLineSorter final {
public:
    explicit TLineSorter(std::size_t mostLines);
    ~TLineSorter();
    TLineSorter(const TLineSorter&) = delete;
    TLineSorter& operator=(const TLineSorter&) = delete;

    // Makes now what Order would make first, where so many lines make it pay.
    void Prepare();
    std::vector<std::uint32_t> Order(std::span<const std::string_view> lines);

    class Ranks;

private:
    std::size_t mostLines_;
    std::unique_ptr<Ranks> ranks_; // once prepared
};

} // namespace korvan
