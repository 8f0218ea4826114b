#pragma once

#include <string>
#include <vector>

namespace korvan {

// The whole CSV file: every line followed by CR LF.
std::string CsvText(const std::vector<std::string>& lines);

// Replaces the file with the lines in one write. Raises EFCreateError when the
// file cannot be created and EWriteError when writing fails; either way an
// existing file keeps its old contents unless it had to be written in place.
void WriteCsvFile(const std::string& name, const std::vector<std::string>& lines);

} // namespace korvan
