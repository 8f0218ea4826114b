#pragma once

#include <string_view>
#include <vector>

namespace korvan {

// Sorts Windows-1250 lines case-insensitively by the collation of the user's
// locale (Polish where the locale is C or unset). Equal lines all stay.
void SortLines(std::vector<std::string_view>& lines);

} // namespace korvan
