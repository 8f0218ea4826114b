#include "platform/io_error_code.h"

#include <cerrno>

namespace korvan::os {

namespace {

// errno values start at 1, so these stay clear of 2-5, 100, 101 and 106, and of
// the Windows numbers below.
constexpr int kUnmatchedErrorBase = 1000;

} // namespace

int InOutErrorCode(int systemError) {
    switch (systemError) {
    case ENOENT:
        return 2; // file not found
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return 3; // path not found, invalid file name
    case EMFILE:
    case ENFILE:
        return 4; // too many open files
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5; // access denied
    case ENOSPC:
    case EDQUOT:
        return 101; // disk full
    case EBADF:
        return 6; // invalid handle
    case ENOMEM:
        return 8; // not enough memory
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return 21; // device not ready
    case EIO:
        return 23; // data error: what a failing disk or CD answers on Windows
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    case EAGAIN:
        return 33; // lock violation
    case EINVAL:
        return 87; // invalid parameter
    case EFBIG:
    case EOVERFLOW:
        return 223; // file too large
    default:
        return kUnmatchedErrorBase + systemError;
    }
}

} // namespace korvan::os
