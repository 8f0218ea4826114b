#pragma once

#include "platform/files.h"

namespace korvan {

// True when the workbook package in file is whole: its directory is where it
// belongs, and every part inflates to the size and checksum the directory
// gives and, for an XML part, to a text that closes the element it opens. The library that
// writes workbooks passes over failed writes to its own temporary files (a
// full disk, a file-size limit) and would hand on a cut part as a good one.
bool WorkbookIsWhole(const os::SharedReadFile& file);

} // namespace korvan
