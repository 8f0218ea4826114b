#pragma once

namespace korvan::os {

// The code of the I/O error table for one of the OS's error numbers. The
// table's codes are DOS and Windows error numbers: an error of the same
// meaning gets that code, one with a Windows twin outside the table gets the
// twin's number, and any other gets a number that no entry of the table uses,
// so that it shows as "I/O error %d".
int InOutErrorCode(int systemError);

} // namespace korvan::os
