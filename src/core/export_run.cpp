#include "export_run.h"

#include "csv_file.h"
#include "date_text.h"
#include "errors.h"
#include "invoice_file.h"
#include "invoice_line.h"
#include "line_sort.h"
#include "os_access.h"
#include "polish_charsets.h"

#include <optional>
#include <vector>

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

std::vector<std::string> KeptLines(const std::string& invoiceFileName, const DateRange& range) {
    std::vector<std::string> lines;
    TInvoiceFile file = OpenInvoiceFile(invoiceFileName);
    TFaktura record;
    while (!InvoiceFileAtEnd(file)) {
        ReadInvoiceRecord(file, record);
        if (range.Keeps(InvoiceDateValue(record))) {
            lines.push_back(InvoiceLine(record));
        }
    }
    CloseInvoiceFile(file);
    return lines;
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
    // Replacing the output would destroy the invoices themselves.
    if (os::IsSameFile(invoiceFileName, outputFileName)) {
        throw EFCreateError::IsInvoiceFile(outputFileName);
    }
    std::vector<std::string> lines = KeptLines(invoiceFileName, *range);
    if (sort) {
        SortLines(lines);
    }
    WriteCsvFile(outputFileName, lines);
    return eoDone;
}

} // namespace korvan
