#pragma once

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace korvan {

// Base of every failure the export raises. The message is the text shown to
// the user; the reason, where the system gave one, says why, in the user's
// language, on a line of its own after it. Both are UTF-8, since they may
// embed a file name.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, std::string reason = {})
        : std::runtime_error(message), reason_(std::move(reason)) {}

    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// A file name as messages show it: control characters (a line feed, an
// escape that would drive a terminal) as C escapes, \n, \t or \x1b, so that
// a name can neither break a message's lines nor pass for another text.
std::string ShownName(const std::string& name);

// The system's reason for a failure of its own, as Exception carries it.
std::string ReasonFor(const std::system_error& error);

// A failure of the invoice data file, with the code of the I/O message table.
class EInOutError final : public Exception {
public:
    // The reader's own code for a record that ended early; the others are the
    // OS's error numbers.
    static constexpr int kReadBeyondEndOfFile = 100;

    explicit EInOutError(int code, std::string reason = {});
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
    static EFCreateError CannotCreate(const std::string& fileName, std::string reason);
    static EFCreateError NoNameGiven();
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
    explicit EWriteError(std::string reason = {})
        : Exception("Stream write error", std::move(reason)) {}
};

// The user stopped the run: the CSV was not touched.
class EExportCancelled final : public Exception {
public:
    EExportCancelled() : Exception("Eksport przerwany") {}
};

// Memory ran out: the run stops with its CSV untouched.
class EOutOfMemory final : public Exception {
public:
    EOutOfMemory() : Exception("Out of memory") {}
};

} // namespace korvan
