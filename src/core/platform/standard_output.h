#pragma once

// Standard output as the CSV's destination, for a caller that pipes it on.
// Failures are std::system_error carrying the OS's own error number.

#include "platform/files.h"

#include <optional>
#include <string>
#include <string_view>

namespace korvan::os {

// The identity of the file standard output leads to; none when it is closed.
std::optional<FileIdentity> StandardOutputIdentity();

// Writes every byte to standard output, unbuffered.
void WriteStandardOutput(std::string_view bytes);

// The name under which standard input opens as an invoice file, for "-".
std::string StandardInputName();

} // namespace korvan::os
