#include "platform/write_signals.h"

namespace korvan::os {

// Windows answers such writes with an error already.
void ReportFailedWritesAsErrors() {}

} // namespace korvan::os
