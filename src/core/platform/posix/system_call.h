#pragma once

// Small helpers the POSIX implementations share.

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <system_error>

#include "platform/files.h"

namespace korvan::os::posix {

[[noreturn]] inline void ThrowErrno(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

[[noreturn]] inline void ThrowLastError(const char* what) {
    ThrowErrno(errno, what);
}

// The OS would read such a name only up to the NUL: another file.
inline bool HasNul(const std::string& name) {
    return name.find('\0') != std::string::npos;
}

inline FileIdentity IdentityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// Calls the function again while a signal interrupts it.
template <typename Call> auto Retrying(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) {
        result = call();
    }
    return result;
}

} // namespace korvan::os::posix
