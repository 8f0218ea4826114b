#include "platform/posix/file_metadata.h"

#include "platform/posix/file_descriptor.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <unistd.h>

namespace korvan::os::posix {

// Owner first: changing it clears the set-user and set-group bits of the mode.
// Then the permissions with the ACL, if any (alone, the mode's group bits are
// an ACL's mask and would open the file to the whole group), and the extended
// attributes. The mode alone where the old file cannot be read for them.
void KeepOwnerAndMode(int file, int folder, const std::string& baseName, const struct stat& old) {
    if (::fchown(file, old.st_uid, old.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = ::fchown(file, static_cast<uid_t>(-1), old.st_gid);
    }
    ::fchmod(file, old.st_mode & 07777);
    const FileDescriptor source(::openat(
        folder, baseName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!source.IsOpen()) {
        return;
    }
    const char* name = baseName.c_str(); // for messages, which are not asked for
    ::perm_copy_fd(name, source.Get(), name, file, nullptr);
    ::attr_copy_fd(name, source.Get(), name, file, nullptr, nullptr);
}

} // namespace korvan::os::posix
