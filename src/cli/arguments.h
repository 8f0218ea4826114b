#pragma once

#include "export_run.h"

#include <string>
#include <variant>
#include <vector>

namespace korvan::cli {

// An export to run.
struct Arguments {
    std::string invoiceFile;
    std::string dateFrom;
    std::string dateTo;
    std::string outputFile; // "-": standard output
    TExportOptions options;
    bool quiet = false;
};

enum class Request { Help, Version };

// What is wrong with a command line, in one line.
struct UsageError {
    std::string reason;
};

using ParsedArguments = std::variant<Arguments, Request, UsageError>;

// Options come before the four positional arguments, in any order, up to "--".
// "--sort" may also stand last, as it always could.
ParsedArguments ParseArguments(const std::vector<std::string>& args);

} // namespace korvan::cli
