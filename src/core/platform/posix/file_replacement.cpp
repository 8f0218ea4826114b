#include "platform/file_replacement.h"

#include "platform/posix/disk_space.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/file_metadata.h"
#include "platform/posix/path_walk.h"
#include "platform/posix/stop_signals.h"
#include "platform/posix/system_call.h"
#include "platform/posix/temporary_files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvan::os {

using posix::FileDescriptor;
using posix::HasNul;
using posix::Retrying;
using posix::ThrowErrno;
using posix::ThrowLastError;

namespace {

// How much the file grows between the write-backs started while it is written.
constexpr std::uint64_t kWriteBackStep = std::uint64_t{1} << 20;

enum class Writing {
    Anonymous,  // a nameless temporary file, linked in just before the replacement
    Named,      // a named temporary file, where the file system has no nameless ones
    InPlace,    // the target itself
    Descriptor, // one of the process's own open descriptors, as they stand
};

// A file mounted over another (a bind mount) cannot be renamed over: it is
// written in place, as cp writes it.
bool IsMountedFile(int folder, const std::string& name) {
    struct statx status {};
    return ::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) == 0 &&
           (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// In a sticky folder (/tmp and its like) only the owner of a file, the owner of
// the folder and root may rename over it, although others may write it.
bool StickyFolderForbidsReplacing(const struct stat& folder, const struct stat& file) {
    const uid_t user = ::geteuid();
    return (folder.st_mode & S_ISVTX) != 0 && user != 0 && file.st_uid != user &&
           folder.st_uid != user;
}

} // namespace

struct FileReplacement::State {
    std::string target; // as the caller named it
    std::string baseName;
    std::optional<FileIdentity> protectedFile;
    FileDescriptor folder;
    bool folderReadable = false; // can be listed and flushed
    // Names may be added there, never removed or replaced (chattr +a).
    bool appendOnlyFolder = false;
    FileDescriptor file;
    Writing writing = Writing::Anonymous;
    std::string temporaryName; // while a temporary file has a name
    bool cutPending = false;   // an existing file written in place, not yet cut
    bool reserved = false;     // written in place over its old contents, cut at Commit
    bool regular = true;       // a plain file, not a device or a pipe written in place
    std::uint64_t written = 0; // bytes written so far
    std::uint64_t hinted = 0;  // bytes the system was asked to start writing back
    // While an old file is written over in place.
    std::optional<posix::StopSignalsHeldOff> stopSignalsHeldOff;

    // Dropped before its Commit, on every way out of a constructor too.
    ~State() { Discard(); }

    void OpenFolder(posix::FileDescriptor walked);
    void OpenDescriptor(int descriptor);
    void RefuseIfProtected(const struct stat& status) const;
    void RefuseIfTargetIsProtected() const;
    void OpenInPlace(const struct stat& old, bool throughLink = false);
    void OpenThroughKernelLink();
    int CreateTemporary();
    int CreateNamedTemporary();
    int LinkAnonymousTemporaryAs(const std::string& name) const;
    void LinkAnonymousTemporary();
    void CreateInAppendOnlyFolder();
    void Reserve(std::uint64_t size);
    void HoldOffStopSignalsInPlace();
    void CutIfPending();
    void Write(std::string_view bytes);
    void Sync();
    void SyncFolder() const;
    void Close();
    void Discard() noexcept;
};

void FileReplacement::State::OpenFolder(posix::FileDescriptor walked) {
    folder.Reset(
        Retrying([&] { return ::openat(walked.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
    folderReadable = folder.IsOpen();
    if (!folder.IsOpen()) {
        // A folder we may write but not list, like a drop box.
        folder = std::move(walked);
        return;
    }
    int flags = 0;
    appendOnlyFolder =
        ::ioctl(folder.Get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// Written as standard output is: where the descriptor stands, nothing cut,
// nothing replaced, whatever it leads to.
void FileReplacement::State::OpenDescriptor(int descriptor) {
    file.Reset(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!file.IsOpen()) {
        ThrowLastError("create");
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
        ThrowErrno(EBADF, "create");
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        ThrowLastError("create");
    }
    RefuseIfProtected(status);
    regular = false;
    writing = Writing::Descriptor;
}

void FileReplacement::State::RefuseIfProtected(const struct stat& status) const {
    if (protectedFile && posix::IdentityOf(status) == *protectedFile) {
        throw ProtectedFileError();
    }
}

// What the name means now, and what the replacement is about to replace: either
// may have been changed since the start to lead to the protected file.
void FileReplacement::State::RefuseIfTargetIsProtected() const {
    if (!protectedFile) {
        return;
    }
    struct stat entry {};
    if (::fstatat(folder.Get(), baseName.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        RefuseIfProtected(entry);
    }
    if (IdentityOf(target) == protectedFile) {
        throw ProtectedFileError();
    }
}

void FileReplacement::State::OpenInPlace(const struct stat& old, bool throughLink) {
    // A named pipe waits for its reader, as the shell's "> pipe" does; a device
    // that would wait for something else opens at once.
    const int waiting = S_ISFIFO(old.st_mode) ? 0 : O_NONBLOCK;
    const int link = throughLink ? 0 : O_NOFOLLOW;
    file.Reset(Retrying([&] {
        return ::openat(folder.Get(), baseName.c_str(),
                        O_WRONLY | O_CLOEXEC | O_NOCTTY | link | waiting);
    }));
    if (!file.IsOpen()) {
        ThrowLastError("create");
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        ThrowLastError("create");
    }
    RefuseIfProtected(status);
    regular = S_ISREG(status.st_mode);
    cutPending = regular;
    const int flags = ::fcntl(file.Get(), F_GETFL);
    ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
    writing = Writing::InPlace;
}

// What a link of procfs stands for (another process's open file, say) is
// written in place, as the shell's "> link" writes it: no file of the link's
// text is made or replaced, which may be another file or none.
void FileReplacement::State::OpenThroughKernelLink() {
    struct stat target {};
    if (::fstatat(folder.Get(), baseName.c_str(), &target, 0) != 0) {
        ThrowLastError("create");
    }
    if (S_ISDIR(target.st_mode)) {
        ThrowErrno(EISDIR, "create");
    }
    RefuseIfProtected(target);
    if ((target.st_mode & 0222) == 0) {
        ThrowErrno(EACCES, "create");
    }
    OpenInPlace(target, true);
}

// 0, or the OS's error number when no temporary file could be made.
int FileReplacement::State::CreateTemporary() {
    file.Reset(Retrying(
        [&] { return ::openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); }));
    if (file.IsOpen()) {
        // Held until the file is gone or in place: the mark of a live writer.
        Retrying([&] { return ::flock(file.Get(), LOCK_EX); });
        writing = Writing::Anonymous;
        return 0;
    }
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        return CreateNamedTemporary();
    }
    return errno;
}

int FileReplacement::State::CreateNamedTemporary() {
    const std::string prefix = posix::TemporaryPrefix(baseName);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = posix::TemporaryName(prefix);
        file.Reset(); // before the open, whose errno counts
        file.Reset(Retrying([&] {
            return ::openat(folder.Get(), name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }));
        if (!file.IsOpen()) {
            if (errno == EEXIST) {
                continue;
            }
            return errno;
        }
        Retrying([&] { return ::flock(file.Get(), LOCK_EX); });
        // Another run may have taken the new file for a stale one before the lock.
        struct stat named {};
        struct stat opened {};
        if (::fstatat(folder.Get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            ::fstat(file.Get(), &opened) == 0 &&
            posix::IdentityOf(named) == posix::IdentityOf(opened)) {
            temporaryName = name;
            writing = Writing::Named;
            return 0;
        }
    }
    file.Reset();
    return EEXIST;
}

// 0, or the OS's error number when the nameless file could not be given name.
int FileReplacement::State::LinkAnonymousTemporaryAs(const std::string& name) const {
    const std::string self = "/proc/self/fd/" + std::to_string(file.Get());
    int linked = ::linkat(AT_FDCWD, self.c_str(), folder.Get(), name.c_str(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) {
        // No /proc: the direct way, which needs more privileges.
        linked = ::linkat(file.Get(), "", folder.Get(), name.c_str(), AT_EMPTY_PATH);
    }
    return linked == 0 ? 0 : errno;
}

void FileReplacement::State::LinkAnonymousTemporary() {
    const std::string prefix = posix::TemporaryPrefix(baseName);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::string name = posix::TemporaryName(prefix);
        const int error = LinkAnonymousTemporaryAs(name);
        if (error == 0) {
            temporaryName = name;
            return;
        }
        if (error != EEXIST) {
            ThrowErrno(error, "link");
        }
    }
    ThrowErrno(EEXIST, "link");
}

// A new CSV in a folder that takes names but never gives one up: a named
// temporary file could neither be renamed nor removed there, so the nameless
// one is given the CSV's name at the end. Where there are no nameless files,
// the CSV is written in place from the start.
void FileReplacement::State::CreateInAppendOnlyFolder() {
    file.Reset(Retrying(
        [&] { return ::openat(folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); }));
    if (file.IsOpen()) {
        writing = Writing::Anonymous;
        return;
    }
    file.Reset(Retrying([&] {
        return ::openat(folder.Get(), baseName.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }));
    if (!file.IsOpen()) {
        ThrowLastError("create");
    }
    writing = Writing::InPlace;
}

void FileReplacement::State::Reserve(std::uint64_t size) {
    if (writing != Writing::InPlace || !regular || !cutPending || size == 0) {
        return;
    }
    if (posix::ReserveBlocks(file.Get(), size)) {
        // Cutting first would give the reserved blocks back.
        reserved = true;
        cutPending = false;
    }
}

// From the first change of an old file written in place to its close.
void FileReplacement::State::HoldOffStopSignalsInPlace() {
    if (writing == Writing::InPlace && regular && !stopSignalsHeldOff) {
        stopSignalsHeldOff.emplace();
    }
}

void FileReplacement::State::CutIfPending() {
    HoldOffStopSignalsInPlace();
    if (cutPending && ::ftruncate(file.Get(), 0) != 0) {
        ThrowLastError("truncate");
    }
    cutPending = false;
}

void FileReplacement::State::Write(std::string_view bytes) {
    CutIfPending();
    posix::WriteAll(file.Get(), bytes);
    written += bytes.size();
    if (regular && written - hinted >= kWriteBackStep) {
        // Starts the write-back without waiting for it, so that the fsync
        // before the replacement waits only for the last few megabytes. A
        // failure here is met again by that fsync, which reports every
        // write-back error.
        ::sync_file_range(file.Get(), static_cast<off_t>(hinted),
                          static_cast<off_t>(written - hinted), SYNC_FILE_RANGE_WRITE);
        hinted = written;
    }
}

// Every byte on the disk before the file is put in place.
void FileReplacement::State::Sync() {
    if (regular && ::fsync(file.Get()) != 0) {
        ThrowLastError("fsync");
    }
}

// So that a power cut after the replacement cannot bring the old name back.
// A file system that cannot flush folders is no reason to fail.
void FileReplacement::State::SyncFolder() const {
    if (folderReadable && ::fsync(folder.Get()) != 0 && errno == EIO) {
        ThrowLastError("fsync");
    }
}

void FileReplacement::State::Close() {
    if (::close(file.Release()) != 0 && errno != EINTR) {
        ThrowLastError("close");
    }
}

void FileReplacement::State::Discard() noexcept {
    file.Reset();
    stopSignalsHeldOff.reset();
    if (!temporaryName.empty()) {
        ::unlinkat(folder.Get(), temporaryName.c_str(), 0);
        temporaryName.clear();
    }
}

FileReplacement::FileReplacement(const std::string& target,
                                 std::optional<FileIdentity> protectedFile)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    if (target.empty() || HasNul(target)) {
        ThrowErrno(ENOENT, "create");
    }
    s.target = target;
    s.protectedFile = protectedFile;
    posix::WalkedPath walked = posix::WalkToLastName(target);
    if (walked.descriptor) {
        s.OpenDescriptor(*walked.descriptor);
        return;
    }
    s.baseName = std::move(walked.name);
    if (s.baseName == "." || s.baseName == "..") {
        ThrowErrno(EISDIR, "create");
    }
    s.OpenFolder(std::move(walked.folder));
    if (walked.kernelLink) {
        s.OpenThroughKernelLink();
        return;
    }

    struct stat old {};
    const bool exists =
        ::fstatat(s.folder.Get(), s.baseName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) {
            ThrowErrno(EISDIR, "create");
        }
        s.RefuseIfProtected(old);
        // The Windows read-only attribute has no POSIX twin; a file that nobody
        // may write stands in for it, so even root does not replace it.
        if ((old.st_mode & 0222) == 0 ||
            ::faccessat(s.folder.Get(), s.baseName.c_str(), W_OK, AT_SYMLINK_NOFOLLOW) != 0) {
            ThrowErrno(EACCES, "create");
        }
        struct stat folderStatus {};
        ::fstat(s.folder.Get(), &folderStatus);
        if (posix::StickyFolderForbidsWriting(folderStatus, old)) {
            ThrowErrno(EACCES, "create");
        }
        // Devices and pipes are written, never replaced by a plain file.
        if (!S_ISREG(old.st_mode) || StickyFolderForbidsReplacing(folderStatus, old) ||
            s.appendOnlyFolder || IsMountedFile(s.folder.Get(), s.baseName)) {
            s.OpenInPlace(old);
            return;
        }
    } else if (s.appendOnlyFolder) {
        s.CreateInAppendOnlyFolder();
        return;
    }
    if (s.folderReadable) {
        posix::RemoveStaleTemporaries(s.folder.Get(), s.baseName);
    }
    const int createError = s.CreateTemporary();
    if (createError == 0) {
        if (exists) {
            posix::KeepOwnerAndMode(s.file.Get(), s.folder.Get(), s.baseName, old);
        }
        return;
    }
    const bool folderForbidsNewFile = createError == EACCES || createError == EPERM;
    if (!exists || !folderForbidsNewFile) {
        ThrowErrno(createError, "create");
    }
    s.OpenInPlace(old);
}

FileReplacement::~FileReplacement() = default;

// A descriptor, a device or a pipe is written as standard output is, line by
// line: nothing of what it leads to is cut or replaced, so there is nothing
// to hold lines for.
bool FileReplacement::WritesInPlace() const {
    return state_->writing == Writing::InPlace && state_->regular;
}

void FileReplacement::Reserve(std::uint64_t size) {
    state_->Reserve(size);
}

void FileReplacement::Write(std::string_view bytes) {
    state_->Write(bytes);
}

void FileReplacement::Commit() {
    State& s = *state_;
    s.CutIfPending();
    if (s.reserved && ::ftruncate(s.file.Get(), static_cast<off_t>(s.written)) != 0) {
        ThrowLastError("truncate");
    }
    s.Sync();
    if (s.writing == Writing::InPlace || s.writing == Writing::Descriptor) {
        s.Close();
        s.stopSignalsHeldOff.reset();
        return;
    }
    if (s.writing == Writing::Anonymous && s.appendOnlyFolder) {
        if (const int error = s.LinkAnonymousTemporaryAs(s.baseName); error != 0) {
            ThrowErrno(error, "link");
        }
        s.SyncFolder();
        s.Close();
        return;
    }
    if (s.writing == Writing::Anonymous) {
        s.LinkAnonymousTemporary();
    }
    s.RefuseIfTargetIsProtected();
    if (::renameat(s.folder.Get(), s.temporaryName.c_str(), s.folder.Get(), s.baseName.c_str()) !=
        0) {
        ThrowLastError("rename");
    }
    s.temporaryName.clear();
    s.SyncFolder();
    // Closing last keeps the lock until the temporary name is gone.
    s.Close();
}

} // namespace korvan::os
