#pragma once

#include <cstdint>

namespace korvan::os::posix {

// Takes the blocks for size bytes of file, written over in place, before its
// old contents are touched, keeping its size: false where the file system
// cannot reserve blocks. Throws std::system_error where they would not fit: a
// file-size limit (EFBIG), a full disk (ENOSPC), including a copy-on-write
// one, where the new contents need room of their own as a whole.
bool ReserveBlocks(int file, std::uint64_t size);

} // namespace korvan::os::posix
