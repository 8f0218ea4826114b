#pragma once

#include <string>

namespace korvan::os {

// The system's own words for one of its error numbers (errno, or a Windows
// error code), in the user's language, as UTF-8 without a trailing line
// break; empty where the system has none.
std::string SystemErrorText(int systemError);

} // namespace korvan::os

namespace korvan::os {

// The error number the C library's last failed call left, as SystemErrorText
// takes it (on Windows the system's code behind errno), and its reset before
// a call, for a library that reports failures without their cause.
int LastCLibraryError();
void ClearLastCLibraryError();

} // namespace korvan::os
