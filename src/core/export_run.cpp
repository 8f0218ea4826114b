#include "export_run.h"

#include "csv_file.h"
#include "date_text.h"
#include "errors.h"
#include "invoice_file.h"
#include "invoice_line.h"
#include "kept_lines.h"
#include "line_sort.h"
#include "platform/files.h"
#include "polish_charsets.h"

#include <optional>

namespace korvan {

namespace {

struct DateRange {
    TDateValue from;
    TDateValue to;

    // 0 marks a record date that is no calendar date; such records are kept.
    bool Keeps(TDateValue date) const { return date == 0 || (from <= date && date <= to); }
};

std::optional<DateRange> ReadRange(const std::string& fromText, const std::string& toText) {
    try {
        const TDateValue from = DateTextToDate(fromText);
        return DateRange{from, DateTextToDate(toText)};
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// Returns the identity of the invoice file that was read.
os::FileIdentity ReadKeptLines(const std::string& invoiceFileName,
                               const std::string& outputFileName, const DateRange& range,
                               TKeptLines& kept) {
    TInvoiceFile file = OpenInvoiceFile(invoiceFileName);
    const os::FileIdentity invoiceFile = file.Identity();
    // Replacing the output would destroy the invoices themselves. Refused here
    // before the work, and again when the CSV is put in place.
    if (os::IdentityOf(outputFileName) == invoiceFile) {
        throw EFCreateError::IsInvoiceFile(outputFileName);
    }
    TFaktura record;
    std::string line;
    while (!InvoiceFileAtEnd(file)) {
        ReadInvoiceRecord(file, record);
        if (range.Keeps(InvoiceDateValue(record))) {
            line.clear();
            AppendInvoiceLine(line, record);
            kept.Add(line);
        }
    }
    CloseInvoiceFile(file);
    return invoiceFile;
}

} // namespace

TExportOutcome ExportRun(const std::string& invoiceFileName, const std::string& dateFromText,
                         const std::string& dateToText, const std::string& outputFileName,
                         bool sort) {
    SourceCodePage = cpMazovia;
    const std::optional<DateRange> range = ReadRange(dateFromText, dateToText);
    if (!range) {
        return eoBadDateRange;
    }
    if (!os::IsExistingFile(invoiceFileName)) {
        return eoInvoiceFileMissing;
    }
    TKeptLines kept;
    const os::FileIdentity invoiceFile =
        ReadKeptLines(invoiceFileName, outputFileName, *range, kept);
    if (sort) {
        SortLines(kept.Lines());
    }
    WriteCsvFile(outputFileName, kept.Lines(), invoiceFile);
    return eoDone;
}

} // namespace korvan
