/*
 * Sends an export's bytes to a file replacement or, where file_ is null, to standard output. The
 * constructors settle which and refuse the invoice file; the other methods branch on file_. System
 * errors from the replacement become EFCreateError while it is being made and EWriteError
 * afterwards.
 */
#include "output_file.h"

#include "errors.h"
#include "platform/file_replacement.h"
#include "platform/standard_output.h"

#include <system_error>

namespace korvan {

namespace {
// How error messages name standard output.
constexpr const char* kStandardOutputName = "standardowe wyjście";
} // namespace

TOutputFile::TOutputFile(const std::string& name, std::optional<os::FileIdentity> invoiceFile)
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
}

// Leaves file_ null, which the other methods take to mean standard output.
TOutputFile::TOutputFile(StandardOutput, std::optional<os::FileIdentity> invoiceFile)
    : name_(kStandardOutputName) {
    // Appending to the file being read would feed the run its own output.
    if (invoiceFile && os::StandardOutputIdentity() == invoiceFile) {
        throw EFCreateError::IsInvoiceFile(name_);
    }
}

// Defaulted here because the header only declares FileReplacement, and unique_ptr needs the
// complete type to delete it.
TOutputFile::~TOutputFile() = default;
TOutputFile::TOutputFile(TOutputFile&&) noexcept = default;
TOutputFile& TOutputFile::operator=(TOutputFile&&) noexcept = default;

bool TOutputFile::WritesInPlace() const {
    return file_ != nullptr && file_->WritesInPlace();
}

void TOutputFile::Reserve(std::uint64_t size) {
    if (file_ == nullptr) {
        return;
    }
    try {
        file_->Reserve(size);
    } catch (const std::system_error& error) {
        throw EWriteError(ReasonFor(error));
    }
}

void TOutputFile::Write(std::string_view bytes) {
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

void TOutputFile::Commit() {
    // Standard output has nothing to put in place: Write has already passed its bytes on.
    if (file_ == nullptr) {
        return;
    }
    try {
        file_->Commit();
    } catch (const os::ProtectedFileError&) {
        // The name may have come to lead to the invoice file since the constructor checked it, so
        // this creation error can still arise after every Write has succeeded.
        throw EFCreateError::IsInvoiceFile(name_);
    } catch (const std::system_error& error) {
        throw EWriteError(ReasonFor(error));
    }
}

} // namespace korvan
