#include "invoice_file.h"

#include "errors.h"
#include "platform/io_error_code.h"

#include <algorithm>
#include <system_error>

namespace korvan {

namespace {

[[noreturn]] void ThrowInOutError(const std::system_error& error) {
    throw EInOutError(os::InOutErrorCode(error.code().value()));
}

} // namespace

TInvoiceFile::TInvoiceFile(const std::string& name) {
    try {
        file_.emplace(name);
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
}

TInvoiceFile OpenInvoiceFile(const std::string& name) {
    return TInvoiceFile(name);
}

os::FileIdentity TInvoiceFile::Identity() const {
    try {
        return file_->Identity();
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
}

std::uint64_t TInvoiceFile::WholeRecords() const {
    try {
        return file_->Size() / kInvoiceRecordSize;
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
}

bool InvoiceFileAtEnd(TInvoiceFile& file) {
    try {
        const std::uint64_t passed = file.file_->Position() / kInvoiceRecordSize;
        const std::uint64_t whole = file.file_->Size() / kInvoiceRecordSize;
        return passed >= whole;
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
}

void ReadInvoiceRecord(TInvoiceFile& file, TFaktura& record) {
    std::size_t got = 0;
    try {
        got = file.file_->Read(record.bytes.data(), record.bytes.size());
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
    if (got < record.bytes.size()) {
        throw EInOutError(EInOutError::kReadBeyondEndOfFile);
    }
    ++file.recordsRead_;
}

std::size_t ReadInvoiceRecords(TInvoiceFile& file, std::span<TFaktura> records) {
    static_assert(sizeof(TFaktura) == kInvoiceRecordSize, "records lie back to back");
    try {
        if (file.recordsRead_ >= file.recordsPromised_) {
            file.recordsPromised_ = file.file_->Size() / kInvoiceRecordSize;
        }
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(
            records.size(),
            file.recordsPromised_ - std::min(file.recordsRead_, file.recordsPromised_)));
        if (count == 0) {
            return 0;
        }
        const std::size_t bytes = count * kInvoiceRecordSize;
        if (file.file_->Read(records.data(), bytes) < bytes) {
            throw EInOutError(EInOutError::kReadBeyondEndOfFile);
        }
        file.recordsRead_ += count;
        return count;
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
}

void CloseInvoiceFile(TInvoiceFile& file) {
    try {
        file.file_->Close();
    } catch (const std::system_error& error) {
        file.file_.reset();
        ThrowInOutError(error);
    }
    file.file_.reset();
}

} // namespace korvan
