/*
 * Builds error report texts; the form with a reason finishes the message through the other form
 * first.
 */
#include "error_report.h"

namespace korvan {

std::string ErrorReportText(const std::string& message) {
    // Compared as unsigned, so a message ending in a non-ASCII UTF-8 letter, whose last byte is
    // above 0x7F, also gets its full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

std::string ErrorReportText(const std::string& message, const std::string& reason) {
    const std::string first = ErrorReportText(message);
    return reason.empty() ? first : first + "\n" + reason;
}

} // namespace korvan
