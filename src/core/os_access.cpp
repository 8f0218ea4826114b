/*
 * Wraps the POSIX calls for the date, the locale name, file checks, large memory blocks, reading a
 * file and replacing one. Failed opens, reads and writes are raised as std::system_error carrying
 * errno, a failed mapping as std::bad_alloc. A replacement is normally written to a temporary file
 * beside the target: Write may be called many times, then Commit renames the file over the target,
 * and without Commit the destructor deletes it. A device, a pipe or a file in a folder that takes
 * no new files is written directly instead, through the same calls.
 */
#include "os_access.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace korvan::os {

namespace {

[[noreturn]] void ThrowErrno(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

[[noreturn]] void ThrowLastError(const char* what) {
    ThrowErrno(errno, what);
}

// The OS would read such a name only up to the NUL: another file.
bool HasNul(const std::string& name) {
    return name.find('\0') != std::string::npos;
}

// A signal can interrupt open before it finishes; that is no failure, so the call is made again.
int OpenRetrying(const char* name, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::open(name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The Windows read-only attribute has no POSIX twin; a file that nobody may
// write stands in for it, so even root does not replace it.
bool IsWritableFile(const std::string& name, const struct stat& status) {
    return (status.st_mode & 0222) != 0 && ::access(name.c_str(), W_OK) == 0;
}

// Follows a symbolic link, so that the rename in Commit replaces the file it leads to and leaves
// the link standing. A link that cannot be resolved keeps its own name.
std::string ResolvedPath(const std::string& name) {
    struct stat linkStatus {};
    if (::lstat(name.c_str(), &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode)) {
        return name;
    }
    char resolved[PATH_MAX];
    return ::realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TemporaryName(const std::string& target, unsigned attempt) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    const auto tag = static_cast<unsigned long long>(ticks) ^
                     (static_cast<unsigned long long>(::getpid()) << 32U) ^ attempt;
    return FolderOf(target) + "/." + BaseNameOf(target) + "." + std::to_string(tag) + ".tmp";
}

} // namespace

CalendarDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900: 0 and 124 become month 1 of 2024.
    return {static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_mon + 1),
            static_cast<unsigned>(local.tm_year + 1900)};
}

std::string CollationLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            const std::string name = value;
            // Drops the encoding and modifier: pl_PL.UTF-8 gives pl_PL. With neither,
            // find_first_of returns npos and the whole name stays.
            return name.substr(0, name.find_first_of(".@"));
        }
    }
    return {};
}

bool IsExistingFile(const std::string& name) {
    struct stat status {};
    return !name.empty() && !HasNul(name) && ::stat(name.c_str(), &status) == 0 &&
           !S_ISDIR(status.st_mode);
}

// Compares device and inode, so two paths or hard links to one file match. If either cannot be
// looked up, the answer is false.
bool IsSameFile(const std::string& first, const std::string& second) {
    struct stat a {};
    struct stat b {};
    return !HasNul(first) && !HasNul(second) && ::stat(first.c_str(), &a) == 0 &&
           ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int InOutErrorCode(int systemError) {
    switch (systemError) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
        return 5;
    default:
        return systemError;
    }
}

// mmap refuses a length of 0, so an empty buffer still maps one byte.
LargeBuffer::LargeBuffer(std::size_t bytes) : bytes_(std::max<std::size_t>(bytes, 1)) {
    data_ = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data_ == MAP_FAILED) {
        data_ = nullptr;
        throw std::bad_alloc();
    }
    ::madvise(data_, bytes_, MADV_HUGEPAGE);
}

LargeBuffer::~LargeBuffer() {
    ::munmap(data_, bytes_);
}

SharedReadFile::SharedReadFile(const std::string& name) {
    if (HasNul(name)) {
        ThrowErrno(ENOENT, "open");
    }
    // Non-blocking, so that a named pipe given by mistake cannot hang the open.
    fd_ = OpenRetrying(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        ThrowLastError("open");
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
        // Where fstat failed, status is still all zeros, so the directory test is false and errno
        // is taken. It is saved before close, which may change it; the close is needed here
        // because no destructor runs after a constructor throws.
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

// Goes on after short reads, so a count below size means the end of the file was reached.
std::size_t SharedReadFile::Read(void* buffer, std::size_t size) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd_, bytes + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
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

void SharedReadFile::Close() {
    const int fd = fd_;
    // Cleared before the result is checked: if close fails and this throws, the destructor must
    // not close the number again, as it may by then belong to another file.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        ThrowLastError("close");
    }
}

FileReplacement::FileReplacement(const std::string& target) : target_(ResolvedPath(target)) {
    if (target.empty() || HasNul(target)) {
        ThrowErrno(ENOENT, "create");
    }
    struct stat status {};
    const bool exists = ::stat(target_.c_str(), &status) == 0;
    // The target is checked before anything is created or truncated, so a refused one is left as
    // it was.
    if (exists && S_ISDIR(status.st_mode)) {
        ThrowErrno(EISDIR, "create");
    }
    if (exists && !IsWritableFile(target_, status)) {
        ThrowErrno(EACCES, "create");
    }
    // Devices and pipes are written, never replaced by a plain file.
    if (exists && !S_ISREG(status.st_mode)) {
        OpenInPlace();
        return;
    }
    const int createError = CreateTemporary();
    if (createError == 0) {
        // A new file gets default permissions; these are the ones the old file had.
        if (exists) {
            ::fchmod(fd_, status.st_mode & 07777);
        }
        return;
    }
    // An existing file may be writable though its folder takes no new ones, and the longer
    // temporary name may pass the length limit where the target's does not. Other errors, such as
    // a full disk, are raised with the target untouched.
    const bool folderForbidsNewFile =
        createError == EACCES || createError == EPERM || createError == ENAMETOOLONG;
    if (!exists || !folderForbidsNewFile) {
        ThrowErrno(createError, "create");
    }
    OpenInPlace();
}

// Returns 0 or the errno of the last try. O_EXCL makes open fail on a name already there, and only
// that failure is worth another name.
int FileReplacement::CreateTemporary() {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary_ = TemporaryName(target_, attempt);
        fd_ = OpenRetrying(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            return 0;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    const int error = errno;
    // The name must be empty after a failure, or Discard would delete a file this object did not
    // create.
    temporary_.clear();
    return error;
}

// O_TRUNC empties the target at once, so from here on Discard cannot bring the old contents back.
void FileReplacement::OpenInPlace() {
    fd_ = OpenRetrying(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0) {
        ThrowLastError("create");
    }
}

FileReplacement::~FileReplacement() {
    Discard();
}

// Does nothing after a successful Commit, which leaves no descriptor and no temporary name. A
// target opened in place is closed but not deleted.
void FileReplacement::Discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void FileReplacement::Write(std::span<const std::string_view> pieces) {
    std::vector<iovec> batch;
    while (!pieces.empty()) {
        batch.clear();
        // writev takes at most IOV_MAX pieces a call, so longer lists go out in several batches.
        const std::size_t batchSize = std::min<std::size_t>(pieces.size(), IOV_MAX);
        for (const std::string_view piece : pieces.first(batchSize)) {
            // Empty pieces are left out: a batch of nothing else would write 0 bytes, which is
            // raised below as an error.
            if (!piece.empty()) {
                batch.push_back({const_cast<char*>(piece.data()), piece.size()});
            }
        }
        std::size_t first = 0;
        while (first < batch.size()) {
            const ssize_t written =
                ::writev(fd_, batch.data() + first, static_cast<int>(batch.size() - first));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                ThrowErrno(written < 0 ? errno : EIO, "write");
            }
            // Skip what went out; a piece written in part is resumed.
            auto left = static_cast<std::size_t>(written);
            // With pieces of 5 and 7 bytes and 8 written, the first is passed, left falls to 3,
            // and the second resumes at its byte 3 with 4 to go.
            while (first < batch.size() && left >= batch[first].iov_len) {
                left -= batch[first].iov_len;
                ++first;
            }
            if (first < batch.size()) {
                batch[first].iov_base = static_cast<char*>(batch[first].iov_base) + left;
                batch[first].iov_len -= left;
            }
        }
        pieces = pieces.subspan(batchSize);
    }
}

void FileReplacement::Commit() {
    struct stat status {};
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file. Pipes and many devices do not support fsync, so only regular files are
    // synced.
    if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && ::fsync(fd_) != 0) {
        ThrowLastError("fsync");
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        ThrowLastError("close");
    }
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            ThrowLastError("rename");
        }
        // The temporary name no longer exists, so Discard must not try to delete it. If an earlier
        // step throws, the name is still set and Discard removes the file.
        temporary_.clear();
    }
}

} // namespace korvan::os
