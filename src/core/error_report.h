#pragma once

#include <string>

namespace korvan {

// The text the general error report shows for an error message: a "." is
// appended unless the message is empty or already ends in a character whose
// code is "." or below.
std::string ErrorReportText(const std::string& message);

// The whole report: the message as above, then the reason, if any, on a line
// of its own.
std::string ErrorReportText(const std::string& message, const std::string& reason);

} // namespace korvan
