#include "platform/posix/disk_space.h"

#include "platform/posix/system_call.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>

namespace korvan::os::posix {

namespace {

// Where writing over a file's blocks takes new ones and frees the old only
// afterwards. XFS does so only for blocks shared with a copy (reflinks), which
// cannot be told cheaply; it is counted in, at worst refusing an in-place
// write on a nearly full disk that would have gone through.
bool CopiesOnWrite(int file) {
    constexpr std::int64_t kZfsMagic = 0x2FC12FC1;
    constexpr std::int64_t kBcachefsMagic = 0xCA451A4E;
    struct statfs system {};
    if (::fstatfs(file, &system) != 0) {
        return false;
    }
    const auto type = static_cast<std::int64_t>(system.f_type);
    return type == BTRFS_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == kZfsMagic ||
           type == kBcachefsMagic;
}

// Free space an unprivileged writer may use, in bytes.
std::uint64_t FreeSpace(int file) {
    struct statvfs system {};
    if (::fstatvfs(file, &system) != 0) {
        return UINT64_MAX;
    }
    return std::uint64_t{system.f_bavail} * system.f_frsize;
}

} // namespace

bool ReserveBlocks(int file, std::uint64_t size) {
    // The limit is not checked when blocks are only reserved; the writes would
    // meet it half-way.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur) {
        ThrowErrno(EFBIG, "reserve");
    }
    // There the blocks reserved below cover only what goes past the old end:
    // the new contents need room of their own as a whole, or the disk fills
    // up with the old file half written over.
    if (CopiesOnWrite(file) && FreeSpace(file) < size) {
        ThrowErrno(ENOSPC, "reserve");
    }
    // Keeping the size, the old contents stay as they are if this fails.
    if (::fallocate(file, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0) {
        if (errno == EOPNOTSUPP || errno == ENOSYS) {
            return false;
        }
        ThrowLastError("reserve");
    }
    return true;
}

} // namespace korvan::os::posix
