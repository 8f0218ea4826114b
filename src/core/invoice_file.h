#pragma once

#include "invoice_record.h"
#include "platform/files.h"

#include <optional>
#include <string>

namespace korvan {

// An open KORVAN invoice data file, read record by record. Closed on
// destruction if CloseInvoiceFile was not reached.
class TInvoiceFile final {
public:
    explicit TInvoiceFile(const std::string& name);

    // Which file is open, however it was named; the CSV must never replace it.
    os::FileIdentity Identity() const;

private:
    friend bool InvoiceFileAtEnd(TInvoiceFile& file);
    friend void ReadInvoiceRecord(TInvoiceFile& file, TFaktura& record);
    friend void CloseInvoiceFile(TInvoiceFile& file);

    std::optional<os::SharedReadFile> file_;
};

// Every failure below raises EInOutError with its code.
TInvoiceFile OpenInvoiceFile(const std::string& name);
// True when no whole record is left after the current position; asks the OS
// for position and size every time, so records appended meanwhile are read.
bool InvoiceFileAtEnd(TInvoiceFile& file);
// One read of a whole record; a record cut short raises code 100.
void ReadInvoiceRecord(TInvoiceFile& file, TFaktura& record);
void CloseInvoiceFile(TInvoiceFile& file);

} // namespace korvan
