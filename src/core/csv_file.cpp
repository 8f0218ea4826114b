#include "csv_file.h"

#include "errors.h"
#include "platform/file_replacement.h"
#include "platform/standard_output.h"
#include "windows1250.h"

#include <system_error>

namespace korvan {

namespace {
// Large enough that the write calls cost nothing beside the bytes, small
// enough that the memory of a run does not grow with its CSV.
constexpr std::size_t kFlushSize = std::size_t{256} << 10;

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// How error messages name standard output.
constexpr const char* kStandardOutputName = "standardowe wyjście";
} // namespace

TCsvFile::TCsvFile(const std::string& name, std::optional<os::FileIdentity> invoiceFile,
                   TCsvFormat format)
    : name_(name) {
    if (name.empty()) {
        throw EFCreateError::NoNameGiven();
    }
    try {
        file_ = std::make_unique<os::FileReplacement>(name, invoiceFile);
    } catch (const os::ProtectedFileError&) {
        throw EFCreateError::IsInvoiceFile(name);
    } catch (const std::system_error& error) {
        throw EFCreateError::CannotCreate(name, ReasonFor(error));
    }
    Start(format);
}

TCsvFile::TCsvFile(StandardOutput, std::optional<os::FileIdentity> invoiceFile, TCsvFormat format)
    : name_(kStandardOutputName) {
    // Appending to the file being read would feed the run its own output.
    if (invoiceFile && os::StandardOutputIdentity() == invoiceFile) {
        throw EFCreateError::IsInvoiceFile(name_);
    }
    Start(format);
}

void TCsvFile::Start(const TCsvFormat& format) {
    encoding_ = format.encoding;
    if (format.encoding == ceUtf8 && format.byteOrderMark) {
        pending_.append(kUtf8ByteOrderMark);
    }
}

TCsvFile::~TCsvFile() = default;

bool TCsvFile::WritesInPlace() const {
    return file_ != nullptr && file_->WritesInPlace();
}

void TCsvFile::AppendLine(std::string& out, std::string_view line) const {
    if (encoding_ == ceUtf8) {
        AppendWindows1250AsUtf8(out, line);
    } else {
        out.append(line);
    }
    out.append("\r\n");
}

void TCsvFile::Add(std::string_view line) {
    AppendLine(pending_, line);
    ++lines_;
    if (pending_.size() >= kFlushSize) {
        Flush();
    }
}

std::size_t TCsvFile::LineSize(std::string_view line) const {
    return (encoding_ == ceUtf8 ? Windows1250AsUtf8Size(line) : line.size()) + 2;
}

void TCsvFile::AddAll(std::size_t count,
                      const std::function<std::string_view(std::size_t)>& lineAt) {
    if (count == 0) {
        return;
    }
    // Written in place, the old file is only touched once the whole new one
    // is sure to fit.
    if (WritesInPlace()) {
        std::uint64_t size = pending_.size();
        for (std::size_t i = 0; i < count; ++i) {
            size += LineSize(lineAt(i));
        }
        Reserve(size);
    }
    for (std::size_t i = 0; i < count; ++i) {
        Add(lineAt(i));
    }
}

void TCsvFile::Reserve(std::uint64_t size) {
    try {
        file_->Reserve(size);
    } catch (const std::system_error& error) {
        throw EWriteError(ReasonFor(error));
    }
}

void TCsvFile::Flush() {
    WriteOut(pending_);
    pending_.clear();
}

void TCsvFile::WriteOut(std::string_view bytes) {
    try {
        if (file_ != nullptr) {
            file_->Write(bytes);
        } else {
            os::WriteStandardOutput(bytes);
        }
    } catch (const std::system_error& error) {
        throw EWriteError(ReasonFor(error));
    }
}

void TCsvFile::Commit() {
    Flush();
    if (file_ == nullptr) {
        return;
    }
    try {
        file_->Commit();
    } catch (const os::ProtectedFileError&) {
        throw EFCreateError::IsInvoiceFile(name_);
    } catch (const std::system_error& error) {
        throw EWriteError(ReasonFor(error));
    }
}

} // namespace korvan
