#include "errors.h"

#include "platform/error_text.h"

namespace korvan {

namespace {
// The table's other codes of its own; they do not arise while reading.
constexpr int kDiskFull = 101;
constexpr int kInvalidNumericInput = 106;
} // namespace

std::string ReasonFor(const std::system_error& error) {
    return os::SystemErrorText(error.code().value());
}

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
        return "I/O error " + std::to_string(code);
    }
}

EFCreateError EFCreateError::CannotCreate(const std::string& fileName, std::string reason) {
    return EFCreateError("Cannot create file " + fileName, std::move(reason));
}

EFCreateError EFCreateError::NoNameGiven() {
    return CannotCreate("", "Nie podano nazwy pliku wynikowego.");
}

EFCreateError EFCreateError::IsInvoiceFile(const std::string& fileName) {
    return EFCreateError("Plik wynikowy nie może być plikiem faktur: " + fileName);
}

EFOpenError EFOpenError::NotAFileOrStream(const std::string& fileName) {
    return EFOpenError("Plik faktur nie jest plikiem ani strumieniem danych: " + fileName);
}

} // namespace korvan
