/*
 * Reads fixed-size invoice records from a file or a stream, singly or in batches, and turns system
 * errors into EInOutError. Batches read a file at offsets computed from the count of records read,
 * and a stream strictly in sequence; the single-record functions go by the handle's own position.
 * CloseInvoiceFile empties the handle, so no function that uses it may be called afterwards.
 */
#include "invoice_file.h"

#include "errors.h"
#include "platform/io_error_code.h"

#include <algorithm>
#include <system_error>

namespace korvan {

namespace {

[[noreturn]] void ThrowInOutError(const std::system_error& error) {
    throw EInOutError(os::InOutErrorCode(error.code().value()), ReasonFor(error));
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
        // Both divisions drop a trailing piece: a size of 10000 holds 2 records of 4642 bytes, so
        // position 9284 is already the end.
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
    // The bytes that did arrive are already in record, but it is not counted.
    if (got < record.bytes.size()) {
        throw EInOutError(EInOutError::kReadBeyondEndOfFile);
    }
    ++file.recordsRead_;
}

namespace {

// Less than asked for only at the stream's end; a trailing piece is not read.
std::size_t ReadStreamRecords(os::SharedReadFile& stream, std::span<TFaktura> records,
                              bool& ended) {
    if (ended) {
        return 0;
    }
    const std::size_t got = stream.Read(records.data(), records.size() * kInvoiceRecordSize);
    // With room for 10 records and 10000 bytes delivered, 2 records are returned and the end is
    // noted; the 716 bytes left over lie in the third element, past the returned count.
    ended = got < records.size() * kInvoiceRecordSize;
    return got / kInvoiceRecordSize;
}

// The records the size last taken promises, taken anew once they are read.
std::size_t ReadFileRecords(os::SharedReadFile& file, std::span<TFaktura> records,
                            std::uint64_t read, std::uint64_t& promised) {
    // promised starts at 0, so the first call takes the size here.
    if (read >= promised) {
        promised = file.Size() / kInvoiceRecordSize;
    }
    // The inner min keeps the unsigned subtraction from wrapping when the file has shrunk: read 5
    // and promised 3 give 0. With read 90, promised 100 and room for 64, count is 10.
    const auto count = static_cast<std::size_t>(
        std::min<std::uint64_t>(records.size(), promised - std::min(read, promised)));
    const std::size_t bytes = count * kInvoiceRecordSize;
    // At the end bytes is 0 and the comparison cannot hold, so the caller gets 0 and no error.
    if (file.ReadAt(read * kInvoiceRecordSize, records.data(), bytes) < bytes) {
        throw EInOutError(EInOutError::kReadBeyondEndOfFile);
    }
    return count;
}

} // namespace

std::size_t ReadInvoiceRecords(TInvoiceFile& file, std::span<TFaktura> records) {
    static_assert(sizeof(TFaktura) == kInvoiceRecordSize, "records lie back to back");
    try {
        const std::size_t count =
            file.IsStream()
                ? ReadStreamRecords(*file.file_, records, file.streamEnded_)
                : ReadFileRecords(*file.file_, records, file.recordsRead_, file.recordsPromised_);
        // For a file this count is also where the next batch starts, so it rises only by what was
        // delivered.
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
        // Emptied before the throw, so file_ holds nothing whether or not Close succeeded.
        file.file_.reset();
        ThrowInOutError(error);
    }
    file.file_.reset();
}

} // namespace korvan
