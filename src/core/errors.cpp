/*
 * Builds the texts that the export's exceptions carry. I/O codes are turned into messages through
 * a fixed table, and the named constructors for file errors put the file name into theirs. Those
 * names pass through ShownName first, so they stay on one line.
 */
#include "errors.h"

#include "platform/error_text.h"

namespace korvan {

namespace {
// The table's other codes of its own; they do not arise while reading.
constexpr int kDiskFull = 101;
constexpr int kInvalidNumericInput = 106;
} // namespace

std::string ShownName(const std::string& name) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        // As a signed char, a byte of a UTF-8 letter would be negative and get escaped; unsigned,
        // it is above 0x20 and is copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else {
            // The two halves of the byte pick the digits: 0x1B gives \x1b.
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
        }
    }
    return shown;
}

std::string ReasonFor(const std::system_error& error) {
    return os::SystemErrorText(error.code().value());
}

// MessageFor is static because it runs before the base class, and so the object, is constructed.
EInOutError::EInOutError(int code, std::string reason)
    : Exception(MessageFor(code), std::move(reason)), code_(code) {}

std::string EInOutError::MessageFor(int code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case kReadBeyondEndOfFile:
        return "Read beyond end of file";
    case kDiskFull:
        return "Disk full";
    case kInvalidNumericInput:
        return "Invalid numeric input";
    default:
        // A code without a text of its own still shows its number, as in "I/O error 32".
        return "I/O error " + std::to_string(code);
    }
}

EFCreateError EFCreateError::CannotCreate(const std::string& fileName, std::string reason) {
    return EFCreateError("Cannot create file " + ShownName(fileName), std::move(reason));
}

EFCreateError EFCreateError::NoNameGiven() {
    // With no name to show, the message ends after "Cannot create file ", and the reason explains
    // why.
    return CannotCreate("", "Nie podano nazwy pliku wynikowego.");
}

EFCreateError EFCreateError::IsInvoiceFile(const std::string& fileName) {
    return EFCreateError("Plik wynikowy nie może być plikiem faktur: " + ShownName(fileName));
}

EFOpenError EFOpenError::NotAFileOrStream(const std::string& fileName) {
    return EFOpenError("Plik faktur nie jest plikiem ani strumieniem danych: " +
                       ShownName(fileName));
}

} // namespace korvan
