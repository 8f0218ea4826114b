#pragma once

namespace korvan::os {

// Writes that the OS would answer with a signal ending the program (a pipe
// whose reader has gone, a file grown past the size limit) fail with an error
// instead, which the export reports and survives. Each program calls this once
// at start-up.
void ReportFailedWritesAsErrors();

} // namespace korvan::os
