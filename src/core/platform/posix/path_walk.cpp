/*
 * Follows a path in user code, so that the rule on links in shared folders can be checked before
 * an ordinary link is followed. WalkToLastName splits the path into a queue of components and
 * keeps an O_PATH descriptor of the folder reached so far; names are looked up from that
 * descriptor, not from the full path. A link's target goes to the front of the queue, and the walk
 * ends at a last name that is no link, or at a procfs link in last place. Failures are thrown with
 * "create" as the operation.
 */
#include "platform/posix/path_walk.h"

#include "platform/posix/system_call.h"

#include <deque>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace korvan::os::posix {

namespace {

// The kernel's own limit on the links followed for one name.
constexpr int kMostLinks = 40;

bool IsStickyAndWorldWritable(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

bool OwnedByCallerOrFolderOwner(const struct stat& folder, const struct stat& entry) {
    return entry.st_uid == ::geteuid() || entry.st_uid == folder.st_uid;
}

// Empty components vanish: "/a//b" gives a and b, "a/" gives a and ".". An empty path alone gives
// none, since "/" gives ".".
std::deque<std::string> Components(const std::string& path) {
    std::deque<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            components.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    // "name/" asks for a folder: the caller refuses ".", as it refuses a folder.
    if (!path.empty() && path.back() == '/') {
        components.emplace_back(".");
    }
    return components;
}

// O_NOFOLLOW makes the open fail if the name became a link after it was looked at; O_PATH needs no
// read permission on the folder.
FileDescriptor OpenFolder(int at, const char* name) {
    FileDescriptor folder(Retrying(
        [&] { return ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    if (!folder.IsOpen()) {
        ThrowLastError("create");
    }
    return folder;
}

// A folder reached through a link of procfs, as the kernel follows it.
FileDescriptor OpenFolderThroughLink(int at, const char* name) {
    FileDescriptor folder(
        Retrying([&] { return ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC); }));
    if (!folder.IsOpen()) {
        ThrowLastError("create");
    }
    return folder;
}

bool InProcFs(int folder) {
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

struct stat StatusOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        ThrowLastError("create");
    }
    return status;
}

std::string LinkText(int folder, const std::string& name) {
    std::vector<char> text(256);
    for (;;) {
        // readlinkat cuts a long text without an error, so a full buffer may hold just part of it:
        // 256 bytes back means another try with room for 512.
        const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
        if (length < 0) {
            ThrowLastError("create");
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            return {text.data(), static_cast<std::size_t>(length)};
        }
        text.resize(text.size() * 2);
    }
}

// The descriptor a link in this process's own descriptor folder stands for.
std::optional<int> OwnDescriptor(int folder, const std::string& name) {
    // At most nine digits keep std::stoi within the range of int.
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    // Other processes' descriptor folders hold numbers too, so this one must be the process's or
    // the thread's own, compared by device and inode.
    const FileIdentity folderIdentity = IdentityOf(StatusOf(folder));
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat status {};
        if (::stat(own, &status) == 0 && IdentityOf(status) == folderIdentity) {
            return std::stoi(name);
        }
    }
    return std::nullopt;
}

} // namespace

bool StickyFolderForbidsWriting(const struct stat& folder, const struct stat& file) {
    return IsStickyAndWorldWritable(folder) && (S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode)) &&
           !OwnedByCallerOrFolderOwner(folder, file);
}

WalkedPath WalkToLastName(const std::string& path) {
    std::deque<std::string> pending = Components(path);
    if (pending.empty()) {
        ThrowErrno(ENOENT, "create");
    }
    WalkedPath walked;
    walked.folder = OpenFolder(AT_FDCWD, path.front() == '/' ? "/" : ".");
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        if (name == "." && !last) {
            continue;
        }
        if (name == ".." && !last) {
            // Opened from the folder reached, so after a link ".." is the parent of the link's
            // target, not of the link.
            walked.folder = OpenFolder(walked.folder.Get(), "..");
            continue;
        }
        struct stat entry {};
        if (::fstatat(walked.folder.Get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            // A missing name is accepted in last place alone, where the file may yet be created.
            if (errno == ENOENT && last) {
                walked.name = name;
                return walked;
            }
            ThrowLastError("create");
        }
        if (S_ISLNK(entry.st_mode) && InProcFs(walked.folder.Get())) {
            if (!last) {
                walked.folder = OpenFolderThroughLink(walked.folder.Get(), name.c_str());
                continue;
            }
            walked.descriptor = OwnDescriptor(walked.folder.Get(), name);
            walked.kernelLink = !walked.descriptor;
            walked.name = name;
            return walked;
        }
        if (S_ISLNK(entry.st_mode)) {
            const struct stat folder = StatusOf(walked.folder.Get());
            if (IsStickyAndWorldWritable(folder) && !OwnedByCallerOrFolderOwner(folder, entry)) {
                ThrowErrno(EACCES, "create");
            }
            // The count runs over the whole walk, not one chain: the 41st link throws.
            if (++links > kMostLinks) {
                ThrowErrno(ELOOP, "create");
            }
            const std::string target = LinkText(walked.folder.Get(), name);
            std::deque<std::string> followed = Components(target);
            if (followed.empty()) {
                ThrowErrno(ENOENT, "create");
            }
            // With "c" still pending, a link to "x/y" leaves x, y, c. A relative target goes on
            // from the folder that holds the link.
            pending.insert(pending.begin(), followed.begin(), followed.end());
            if (target.front() == '/') {
                walked.folder = OpenFolder(AT_FDCWD, "/");
            }
            continue;
        }
        if (last) {
            walked.name = name;
            return walked;
        }
        if (!S_ISDIR(entry.st_mode)) {
            ThrowErrno(ENOTDIR, "create");
        }
        walked.folder = OpenFolder(walked.folder.Get(), name.c_str());
    }
    ThrowErrno(ENOENT, "create"); // not reached: the last name returns
}

} // namespace korvan::os::posix
