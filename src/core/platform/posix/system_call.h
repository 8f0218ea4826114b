#pragma once

// Small helpers the POSIX implementations share.

#include <cerrno>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

// Writes every byte, however many calls that takes.
inline void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = Retrying([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (written <= 0) {
            ThrowErrno(written < 0 ? errno : EIO, "write");
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace korvan::os::posix
