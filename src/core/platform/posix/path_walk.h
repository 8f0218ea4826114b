#pragma once

#include "platform/posix/file_descriptor.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace korvan::os::posix {

// Where a name for a file to be written leads, found one component at a time
// as the kernel finds it for an open that may create the file: every link
// followed, a dangling last link leading to the file it names. Links of procfs
// are followed by the kernel, to the object they stand for.
struct WalkedPath {
    FileDescriptor folder; // the folder that holds the last name (O_PATH)
    std::string name;      // the last name there, not a link; may not exist
    // Set instead when the name leads to one of this process's own open
    // descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N).
    std::optional<int> descriptor;
    // True when the last name is a link of procfs (another process's open
    // file, say), which only the kernel can follow: its text may name another
    // file or none (a deleted file, a folder on an unmounted file system).
    bool kernelLink = false;
};

// The kernel's rule for links in sticky world-writable folders (/tmp) holds
// here whatever the system's setting: such a link is followed only when its
// owner is the caller or the folder's owner. Throws std::system_error: EACCES
// for a link the rule forbids, ELOOP for a loop or too long a chain, ENOENT or
// ENOTDIR for a folder on the way that is missing or no folder.
WalkedPath WalkToLastName(const std::string& path);

// The same rule for an existing file there: in a sticky world-writable folder
// a file or pipe owned by neither the caller nor the folder's owner is not
// opened for writing.
bool StickyFolderForbidsWriting(const struct stat& folder, const struct stat& file);

} // namespace korvan::os::posix
