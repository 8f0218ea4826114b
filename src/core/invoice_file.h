#pragma once

#include "invoice_record.h"
#include "platform/files.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace korvan {

// An open KORVAN invoice data file, read record by record. Closed on
// destruction if CloseInvoiceFile was not reached.
class TInvoiceFile final {
public:
    explicit TInvoiceFile(const std::string& name);

    // Which file is open, however it was named; the CSV must never replace it.
    std::optional<os::FileIdentity> Identity() const;
    // The whole records the file holds now; more may be appended while it is read.
    // None for a stream, which tells nothing before it is read.
    std::uint64_t WholeRecords() const;
    // A pipe, a named pipe or a socket, read in order to its end.
    bool IsStream() const;
    // The whole records read so far.
    std::uint64_t RecordsRead() const { return recordsRead_; }

private:
    friend bool InvoiceFileAtEnd(TInvoiceFile& file);
    friend void ReadInvoiceRecord(TInvoiceFile& file, TFaktura& record);
    friend std::size_t ReadInvoiceRecords(TInvoiceFile& file, std::span<TFaktura> records);
    friend void CloseInvoiceFile(TInvoiceFile& file);

    std::optional<os::SharedReadFile> file_;
    std::uint64_t recordsRead_ = 0;
    std::uint64_t recordsPromised_ = 0; // whole records in the size last taken
    bool streamEnded_ = false;
};

// Every failure below raises EInOutError with its code; opening a device or
// anything else that is neither a file nor a stream raises EFOpenError.
TInvoiceFile OpenInvoiceFile(const std::string& name);
// True when no whole record is left after the current position; asks the OS
// for position and size every time, so records appended meanwhile are read.
bool InvoiceFileAtEnd(TInvoiceFile& file);
// One read of a whole record; a record cut short raises code 100.
void ReadInvoiceRecord(TInvoiceFile& file, TFaktura& record);

// The same reading, many records at a time: the next whole records, as many
// as records has room for; 0 at the end. The size of a file is taken anew only
// when the records read reach the size last taken, so records appended
// meanwhile are read and a trailing piece is not; a record that size promised
// but the read cannot deliver in full raises code 100. A stream is read to its
// end, and a trailing piece shorter than a record ends it unread.
std::size_t ReadInvoiceRecords(TInvoiceFile& file, std::span<TFaktura> records);
void CloseInvoiceFile(TInvoiceFile& file);

} // namespace korvan
