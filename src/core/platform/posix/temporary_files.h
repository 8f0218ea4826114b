#pragma once

#include <string>

namespace korvan::os::posix {

// Temporary files are named for the file they replace (so that a later run
// finds what a killed one left of the same output) and are short whatever the
// target's name: a name at the length limit must still be replaceable.
std::string TemporaryPrefix(const std::string& baseName);
// A new name with the prefix, most likely unused.
std::string TemporaryName(const std::string& prefix);

// Removes from the folder the temporary files of the target baseName that runs
// which were killed left behind: their writer's lock went with it. A live
// writer's file stays locked, so it is passed over. Temporary files hold that
// lock (flock, exclusive) from their creation until they are gone or in place.
void RemoveStaleTemporaries(int folder, const std::string& baseName);

} // namespace korvan::os::posix
