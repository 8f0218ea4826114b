/*
 * Ignores SIGPIPE and SIGXFSZ for the whole process, so such writes fail with EPIPE or EFBIG.
 */
#include "platform/write_signals.h"

#include <csignal>

namespace korvan::os {

void ReportFailedWritesAsErrors() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace korvan::os
