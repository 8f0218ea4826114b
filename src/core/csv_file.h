#pragma once

#include "platform/files.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// Replaces the file with the lines, each followed by CR LF. Raises EFCreateError when the
// file cannot be created or is, at any moment up to its replacement, the invoice
// file; EWriteError when writing fails. Either way an existing file keeps its
// old contents unless it had to be written in place.
void WriteCsvFile(const std::string& name, const std::vector<std::string_view>& lines,
                  std::optional<os::FileIdentity> invoiceFile = std::nullopt);

} // namespace korvan
