#pragma once

#include <stdexcept>
#include <string>

namespace korvan {

// Base of every failure the export raises; the message is the text shown to the
// user (bytes in the local file-name encoding, since it may embed a file name).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A failure of the invoice data file, with the code of the I/O message table.
class EInOutError final : public Exception {
public:
    // The reader's own code for a record that ended early; the others are the
    // OS's error numbers.
    static constexpr int kReadBeyondEndOfFile = 100;

    explicit EInOutError(int code);
    int code() const noexcept { return code_; }

private:
    static std::string MessageFor(int code);

    int code_;
};

// A text that is no integer.
class EConvertError final : public Exception {
public:
    using Exception::Exception;
};

// The CSV file cannot be created (or must not be, because it is the invoice file).
class EFCreateError final : public Exception {
public:
    using Exception::Exception;
    static EFCreateError CannotCreate(const std::string& fileName);
    static EFCreateError IsInvoiceFile(const std::string& fileName);
};

// The invoice file is neither a file nor a stream (a device, say): not read.
class EFOpenError final : public Exception {
public:
    using Exception::Exception;
    static EFOpenError NotAFileOrStream(const std::string& fileName);
};

// Writing the CSV file failed.
class EWriteError final : public Exception {
public:
    EWriteError() : Exception("Stream write error") {}
};

// Memory ran out: the run stops with its CSV untouched.
class EOutOfMemory final : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

} // namespace korvan
