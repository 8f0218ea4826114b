#include "platform/files.h"

#include "platform/posix/system_call.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::os {

using posix::HasNul;
using posix::Retrying;
using posix::ThrowErrno;
using posix::ThrowLastError;

bool IsExistingFile(const std::string& name) {
    struct stat status {};
    return !name.empty() && !HasNul(name) && ::stat(name.c_str(), &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

std::optional<FileIdentity> IdentityOf(const std::string& name) {
    struct stat status {};
    if (name.empty() || HasNul(name) || ::stat(name.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return posix::IdentityOf(status);
}

SharedReadFile::SharedReadFile(const std::string& name) {
    if (HasNul(name)) {
        ThrowErrno(ENOENT, "open");
    }
    // Non-blocking, so that a named pipe given by mistake cannot hang the open.
    fd_ = Retrying([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
    if (fd_ < 0) {
        ThrowLastError("open");
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
        ::close(fd_);
        ThrowErrno(error, "open");
    }
}

SharedReadFile::~SharedReadFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileIdentity SharedReadFile::Identity() const {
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
