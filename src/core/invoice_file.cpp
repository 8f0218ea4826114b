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
    // A device would give endless or no records; refused before the CSV is touched.
    if (file_->OpenedKind() == os::SharedReadFile::Kind::Other) {
        throw EFOpenError::NotAFileOrStream(name);
    }
}

bool TInvoiceFile::IsStream() const {
    return file_->OpenedKind() == os::SharedReadFile::Kind::Stream;
}

TInvoiceFile OpenInvoiceFile(const std::string& name) {
    return TInvoiceFile(name);
}

std::optional<os::FileIdentity> TInvoiceFile::Identity() const {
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

TRecordClaim ClaimInvoiceRecords(TInvoiceFile& file, std::size_t most) {
    try {
        if (file.recordsRead_ >= file.recordsPromised_) {
            file.recordsPromised_ = file.file_->Size() / kInvoiceRecordSize;
        }
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
    const TRecordClaim claim{
        file.recordsRead_,
        static_cast<std::size_t>(std::min<std::uint64_t>(
            most, file.recordsPromised_ - std::min(file.recordsRead_, file.recordsPromised_)))};
    file.recordsRead_ += claim.count;
    return claim;
}

void ReadClaimedRecords(const TInvoiceFile& file, const TRecordClaim& claim,
                        std::span<TFaktura> records) {
    static_assert(sizeof(TFaktura) == kInvoiceRecordSize, "records lie back to back");
    const std::size_t bytes = claim.count * kInvoiceRecordSize;
    try {
        if (file.file_->ReadAt(claim.first * kInvoiceRecordSize, records.data(), bytes) < bytes) {
            throw EInOutError(EInOutError::kReadBeyondEndOfFile);
        }
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
}

std::size_t ReadStreamRecords(TInvoiceFile& file, std::span<TFaktura> records) {
    static_assert(sizeof(TFaktura) == kInvoiceRecordSize, "records lie back to back");
    if (file.streamEnded_) {
        return 0;
    }
    std::size_t got = 0;
    try {
        got = file.file_->Read(records.data(), records.size() * kInvoiceRecordSize);
    } catch (const std::system_error& error) {
        ThrowInOutError(error);
    }
    // Less than asked for only at the stream's end; a trailing piece is not read.
    file.streamEnded_ = got < records.size() * kInvoiceRecordSize;
    const std::size_t whole = got / kInvoiceRecordSize;
    file.recordsRead_ += whole;
    return whole;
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
