/*
 * Works on the descriptors themselves, so text still held in stdio's own buffer is not flushed
 * first and may come out later.
 */
#include "platform/standard_output.h"

#include "platform/posix/system_call.h"

#include <sys/stat.h>
#include <unistd.h>

namespace korvan::os {

std::optional<FileIdentity> StandardOutputIdentity() {
    struct stat status {};
    if (::fstat(STDOUT_FILENO, &status) != 0) {
        return std::nullopt;
    }
    return posix::IdentityOf(status);
}

void WriteStandardOutput(std::string_view bytes) {
    posix::WriteAll(STDOUT_FILENO, bytes);
}

std::string StandardInputName() {
    return "/dev/stdin";
}

} // namespace korvan::os
