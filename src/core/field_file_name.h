#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace korvan {

// The file name a file-name field yields for its text:
// - the whole text, when it names an existing file;
// - with a double quote in it, its first word read like a command-line
//   argument (double quotes group, "" pairs at the start are skipped);
// - otherwise the text without leading and trailing characters 1 to 32, so
//   that a typed name with a blank in it still means that name.
std::string FieldFileName(std::string_view text,
                          const std::function<bool(const std::string&)>& isExistingFile);

// The same, asking the file system.
std::string FieldFileName(std::string_view text);

} // namespace korvan
