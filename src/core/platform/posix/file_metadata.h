#pragma once

#include <string>
#include <sys/stat.h>

namespace korvan::os::posix {

// Gives file, which replaces baseName in folder, the owner, permissions, ACL
// and extended attributes of old, the file it replaces, as far as the caller
// may: what cannot be kept is left as the new file has it.
void KeepOwnerAndMode(int file, int folder, const std::string& baseName, const struct stat& old);

} // namespace korvan::os::posix
