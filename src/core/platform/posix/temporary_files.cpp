/*
 * Names temporary files by a hash of their target and clears away those whose lock is free.
 * TemporaryPrefix ties a file to its target, TemporaryName adds eight random hex digits and
 * ".tmp", and RemoveStaleTemporaries looks for names of exactly that shape. The length in
 * IsTemporaryName must change along with the format in TemporaryName.
 */
#include "platform/posix/temporary_files.h"

#include "platform/posix/file_descriptor.h"
#include "platform/posix/system_call.h"

#include <cinttypes>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvan::os::posix {

namespace {

bool IsTemporaryName(const std::string& name, const std::string& prefix) {
    static constexpr std::size_t kUniqueLength = 8 + 4;
    return name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix) &&
           name.ends_with(".tmp");
}

} // namespace

std::string TemporaryPrefix(const std::string& baseName) {
    std::uint32_t hash = 2166136261U; // FNV-1a
    for (const char c : baseName) {
        // Without the cast, bytes above 127 would hash differently where char is signed.
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    char prefix[32];
    // 12 + 8 + 1 = 21 characters, whatever the target's name; the whole temporary name has 33.
    std::snprintf(prefix, sizeof prefix, ".korvan2csv-%08" PRIx32 "-", hash);
    return prefix;
}

std::string TemporaryName(const std::string& prefix) {
    static constexpr std::string_view kSuffix = ".tmp";
    char unique[16];
    std::snprintf(unique, sizeof unique, "%08" PRIx32,
                  static_cast<std::uint32_t>(std::random_device{}()));
    return prefix + unique + std::string(kSuffix);
}

void RemoveStaleTemporaries(int folder, const std::string& baseName) {
    // A descriptor of the listing's own: closedir closes it, and the caller's folder stays open.
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (listing == nullptr) {
        if (listFd >= 0) {
            ::close(listFd);
        }
        return;
    }
    const std::string prefix = TemporaryPrefix(baseName);
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(listing)) {
        if (IsTemporaryName(entry->d_name, prefix)) {
            candidates.emplace_back(entry->d_name);
        }
    }
    ::closedir(listing);
    for (const std::string& name : candidates) {
        // O_NONBLOCK keeps the open from waiting on a pipe of that name.
        const FileDescriptor stale(
            ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        // The name is looked up again once the lock is held: between open and lock the file may
        // have been renamed into place and its name taken by another.
        if (stale.IsOpen() && ::fstat(stale.Get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
            opened.st_uid == ::geteuid() && ::flock(stale.Get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            IdentityOf(named) == IdentityOf(opened)) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

} // namespace korvan::os::posix
