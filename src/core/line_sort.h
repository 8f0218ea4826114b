#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace korvan {

// Sorts Windows-1250 lines case-insensitively by the collation of the user's
// locale (Polish where the locale is C or unset). Equal lines all stay.
void SortLines(std::vector<std::string_view>& lines);

// The same order as positions in lines, for callers that write each line in
// another form than the one it is sorted by.
std::vector<std::uint32_t> SortedOrder(const std::vector<std::string_view>& lines);

} // namespace korvan
