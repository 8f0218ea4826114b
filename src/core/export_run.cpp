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

#include <algorithm>
#include <optional>
#include <vector>

namespace korvan {

namespace {

// Records read with one call: about a megabyte.
constexpr std::size_t kRecordsPerRead = 226;
constexpr std::size_t kFirstRead = 8;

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

// Makes record lines in one buffer, converted by table where the code pages
// allow, field by field otherwise.
class LineMaker {
public:
    LineMaker() : map_(PolishToTargetByteMap()), buffer_(kMaxInvoiceLineSize) {}

    std::string_view Line(const TFaktura& record) {
        if (map_ != nullptr) {
            return {buffer_.data(), WriteInvoiceLine(buffer_.data(), record, *map_)};
        }
        line_.clear();
        AppendInvoiceLine(line_, record);
        return line_;
    }

private:
    const PolishByteMap* map_;
    std::vector<char> buffer_;
    std::string line_;
};

// Hands the line of every record the range keeps to keep, in file order.
template <typename Keep> void ReadKeptLines(TInvoiceFile& file, const DateRange& range, Keep keep) {
    // Grows to a full read as records keep coming, so that a small file needs
    // no megabyte of buffer.
    std::vector<TFaktura> records(kFirstRead);
    LineMaker lines;
    while (const std::size_t count = ReadInvoiceRecords(file, records)) {
        for (std::size_t i = 0; i < count; ++i) {
            if (range.Keeps(InvoiceDateValue(records[i]))) {
                keep(lines.Line(records[i]));
            }
        }
        if (count == records.size() && records.size() < kRecordsPerRead) {
            records.resize(std::min(2 * records.size(), kRecordsPerRead));
        }
    }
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
    TInvoiceFile file = OpenInvoiceFile(invoiceFileName);
    const os::FileIdentity invoiceFile = file.Identity();
    // Replacing the output would destroy the invoices themselves. Refused here
    // before the work, and again when the CSV is put in place.
    if (os::IdentityOf(outputFileName) == invoiceFile) {
        throw EFCreateError::IsInvoiceFile(outputFileName);
    }
    TCsvFile csv(outputFileName, invoiceFile);
    // Lines go straight to the new file, unless they must be sorted first or
    // the old file would be cut before the run is sure to succeed.
    if (!sort && !csv.WritesInPlace()) {
        ReadKeptLines(file, *range, [&](std::string_view line) { csv.Add(line); });
        CloseInvoiceFile(file);
        csv.Commit();
        return eoDone;
    }
    TKeptLines kept;
    ReadKeptLines(file, *range, [&](std::string_view line) { kept.Add(line); });
    CloseInvoiceFile(file);
    if (sort) {
        SortLines(kept.Lines());
    }
    for (const std::string_view line : kept.Lines()) {
        csv.Add(line);
    }
    csv.Commit();
    return eoDone;
}

} // namespace korvan
