#include "csv_file.h"

#include "errors.h"
#include "platform/file_replacement.h"

#include <system_error>

namespace korvan {

namespace {
// Large enough that the write calls cost nothing beside the bytes, small
// enough that the memory of a run does not grow with its CSV.
constexpr std::size_t kFlushSize = std::size_t{1} << 20;
} // namespace

TCsvFile::TCsvFile(const std::string& name, std::optional<os::FileIdentity> invoiceFile)
    : name_(name) {
    try {
        file_ = std::make_unique<os::FileReplacement>(name, invoiceFile);
    } catch (const os::ProtectedFileError&) {
        throw EFCreateError::IsInvoiceFile(name);
    } catch (const std::system_error&) {
        throw EFCreateError::CannotCreate(name);
    }
}

TCsvFile::~TCsvFile() = default;

bool TCsvFile::WritesInPlace() const {
    return file_->WritesInPlace();
}

void TCsvFile::Add(std::string_view line) {
    pending_.append(line);
    pending_.append("\r\n");
    if (pending_.size() >= kFlushSize) {
        Flush();
    }
}

void TCsvFile::Flush() {
    try {
        file_->Write(pending_);
    } catch (const std::system_error&) {
        throw EWriteError();
    }
    pending_.clear();
}

void TCsvFile::Commit() {
    Flush();
    try {
        file_->Commit();
    } catch (const os::ProtectedFileError&) {
        throw EFCreateError::IsInvoiceFile(name_);
    } catch (const std::system_error&) {
        throw EWriteError();
    }
}

void WriteCsvFile(const std::string& name, const std::vector<std::string_view>& lines,
                  std::optional<os::FileIdentity> invoiceFile) {
    TCsvFile file(name, invoiceFile);
    for (const std::string_view line : lines) {
        file.Add(line);
    }
    file.Commit();
}

} // namespace korvan
