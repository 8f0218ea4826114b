#pragma once

#include <string>

namespace korvan::os {

// The system's own words for one of its error numbers (errno, or a Windows
// error code), in the user's language, as UTF-8 without a trailing line
// break; empty where the system has none.
std::string SystemErrorText(int systemError);

} // namespace korvan::os
