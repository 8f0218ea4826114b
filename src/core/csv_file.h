#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// Replaces the file with the lines, each followed by CR LF. Raises EFCreateError when the
// file cannot be created and EWriteError when writing fails; either way an
// existing file keeps its old contents unless it had to be written in place.
void WriteCsvFile(const std::string& name, const std::vector<std::string_view>& lines);

} // namespace korvan
