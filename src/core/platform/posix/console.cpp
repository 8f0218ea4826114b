/*
 * Passes on the arguments, keeps descriptors 0 to 2 occupied and writes messages, flushed at once.
 */
#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace korvan::os {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

// Left closed, number 1 could go to a file opened later, which would then receive the output.
void HoldClosedStandardStreams() {
    // Ascending, so that the lower numbers are already taken.
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free number: the stream's own.
            ::open("/dev/null", O_RDONLY);
        }
    }
}

int WriteMessage(MessageStream stream, std::string_view text) {
    std::FILE* out = stream == MessageStream::Output ? stdout : stderr;
    // A failure that sets no errno then gives EIO, not a stale number.
    errno = 0;
    const bool written =
        std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    if (written) {
        return 0;
    }
    std::clearerr(out);
    return errno != 0 ? errno : EIO;
}

} // namespace korvan::os
