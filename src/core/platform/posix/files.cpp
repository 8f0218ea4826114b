#include "platform/files.h"

#include "platform/posix/system_call.h"
#include "platform/standard_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::os {

using posix::HasNul;
using posix::Retrying;
using posix::ThrowErrno;
using posix::ThrowLastError;

namespace {

// Standard input is the descriptor the shell gave, read from where it stands,
// as cat reads it. Opened anew by its name, a pipe from another user would be
// refused, a named pipe whose writer is gone would wait for a new one, a
// socket could not be opened, and a file would be read from its start.
bool IsStandardInput(const std::string& name) {
    return name == StandardInputName();
}

} // namespace

bool IsExistingFile(const std::string& name) {
    struct stat status {};
    if (IsStandardInput(name)) {
        return ::fstat(STDIN_FILENO, &status) == 0 && !S_ISDIR(status.st_mode);
    }
    return !name.empty() && !HasNul(name) && ::stat(name.c_str(), &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

std::optional<FileIdentity> IdentityOf(const std::string& name) {
    struct stat status {};
    if (IsStandardInput(name)) {
        return ::fstat(STDIN_FILENO, &status) == 0 ? std::optional(posix::IdentityOf(status))
                                                   : std::nullopt;
    }
    if (name.empty() || HasNul(name) || ::stat(name.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return posix::IdentityOf(status);
}

SharedReadFile::SharedReadFile(const std::string& name) {
    if (HasNul(name)) {
        ThrowErrno(ENOENT, "open");
    }
    // A named pipe waits for its writer; anything else opens at once, so that
    // a device that would wait for something else cannot hang the open.
    const bool standardInput = IsStandardInput(name);
    if (standardInput) {
        fd_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    } else {
        struct stat named {};
        const bool namedPipe = ::stat(name.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
        const int waiting = namedPipe ? 0 : O_NONBLOCK;
        fd_ = Retrying(
            [&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | waiting); });
    }
    if (fd_ < 0) {
        ThrowLastError("open");
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(fd_);
        ThrowErrno(error, "open");
    }
    if (S_ISREG(status.st_mode) && !standardInput) {
        kind_ = Kind::File;
    } else if (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
        kind_ = Kind::Stream;
        // Read in order to its end: a read waits for what is still to come.
        // Standard input's flags are the shell's as well, and stay as it set them.
        if (!standardInput) {
            ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        }
    } else {
        kind_ = Kind::Other;
    }
}

SharedReadFile::~SharedReadFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::optional<FileIdentity> SharedReadFile::Identity() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        ThrowLastError("fstat");
    }
    return posix::IdentityOf(status);
}

std::uint64_t SharedReadFile::Position() const {
    const off_t position = ::lseek(fd_, 0, SEEK_CUR);
    if (position < 0) {
        ThrowLastError("lseek");
    }
    return static_cast<std::uint64_t>(position);
}

std::uint64_t SharedReadFile::Size() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) {
        ThrowLastError("fstat");
    }
    return static_cast<std::uint64_t>(status.st_size);
}

namespace {

// Reads until size bytes are in or the file ends: readSome(at, room, done)
// reads once into at, done bytes in.
template <typename ReadSome>
std::size_t ReadUntilFull(void* buffer, std::size_t size, ReadSome readSome) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = Retrying([&] { return readSome(bytes + done, size - done, done); });
        if (got < 0) {
            ThrowLastError("read");
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

std::size_t SharedReadFile::Read(void* buffer, std::size_t size) {
    return ReadUntilFull(buffer, size, [this](char* at, std::size_t room, std::size_t) {
        return ::read(fd_, at, room);
    });
}

std::size_t SharedReadFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    return ReadUntilFull(buffer, size, [&](char* at, std::size_t room, std::size_t done) {
        return ::pread(fd_, at, room, static_cast<off_t>(offset + done));
    });
}

void SharedReadFile::Close() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        ThrowLastError("close");
    }
}

} // namespace korvan::os
