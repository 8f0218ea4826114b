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
#include <memory>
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
    explicit LineMaker(bool quote)
        : map_(PolishToTargetByteMap()), quote_(quote), buffer_(kMaxInvoiceLineSize),
          quotedBuffer_(quote ? kMaxQuotedInvoiceLineSize : 0) {}

    // The line as it is sorted: fields as they are.
    std::string_view Line(const TFaktura& record) { return Make(record, false, buffer_, line_); }

    // The line as it is written.
    std::string_view OutputLine(const TFaktura& record) {
        return quote_ ? Make(record, true, quotedBuffer_, quotedLine_) : Line(record);
    }

private:
    std::string_view Make(const TFaktura& record, bool quote, std::vector<char>& buffer,
                          std::string& line) const {
        if (map_ != nullptr) {
            return {buffer.data(), WriteInvoiceLine(buffer.data(), record, *map_, quote)};
        }
        line.clear();
        AppendInvoiceLine(line, record, quote);
        return line;
    }

    const PolishByteMap* map_;
    bool quote_;
    std::vector<char> buffer_;
    std::vector<char> quotedBuffer_;
    std::string line_;
    std::string quotedLine_;
};

// Hands every record the range keeps to keep, in file order.
template <typename Keep>
void ReadKeptRecords(TInvoiceFile& file, const DateRange& range, Keep keep) {
    // Grows to a full read as records keep coming, so that a small file needs
    // no megabyte of buffer.
    std::vector<TFaktura> records(kFirstRead);
    while (const std::size_t count = ReadInvoiceRecords(file, records)) {
        for (std::size_t i = 0; i < count; ++i) {
            if (range.Keeps(InvoiceDateValue(records[i]))) {
                keep(records[i]);
            }
        }
        if (count == records.size() && records.size() < kRecordsPerRead) {
            records.resize(std::min(2 * records.size(), kRecordsPerRead));
        }
    }
}

std::unique_ptr<TCsvFile> OpenCsv(const std::string& outputFileName,
                                  const os::FileIdentity& invoiceFile,
                                  const TExportOptions& options) {
    if (options.toStandardOutput) {
        return std::make_unique<TCsvFile>(StandardOutput{}, invoiceFile, options.format);
    }
    // Replacing the output would destroy the invoices themselves. Refused here
    // before the work, and again when the CSV is put in place.
    if (os::IdentityOf(outputFileName) == invoiceFile) {
        throw EFCreateError::IsInvoiceFile(outputFileName);
    }
    return std::make_unique<TCsvFile>(outputFileName, invoiceFile, options.format);
}

// The lines kept for sorting or for an in-place file: as they are sorted, and,
// where quoting changes them, as they are written.
struct KeptLines {
    TKeptLines sorted;
    std::optional<TKeptLines> written;

    const std::vector<std::string_view>& Written() const {
        return written ? written->Lines() : sorted.Lines();
    }
};

} // namespace

TExportOutcome ExportRun(const std::string& invoiceFileName, const std::string& dateFromText,
                         const std::string& dateToText, const std::string& outputFileName,
                         bool sort) {
    TExportOptions options;
    options.sort = sort;
    return ExportRun(invoiceFileName, dateFromText, dateToText, outputFileName, options);
}

TExportOutcome ExportRun(const std::string& invoiceFileName, const std::string& dateFromText,
                         const std::string& dateToText, const std::string& outputFileName,
                         const TExportOptions& options) {
    SourceCodePage = cpMazovia;
    const std::optional<DateRange> range = ReadRange(dateFromText, dateToText);
    if (!range) {
        return eoBadDateRange;
    }
    if (!os::IsExistingFile(invoiceFileName)) {
        return eoInvoiceFileMissing;
    }
    TInvoiceFile file = OpenInvoiceFile(invoiceFileName);
    const std::unique_ptr<TCsvFile> csv = OpenCsv(outputFileName, file.Identity(), options);
    LineMaker lines(options.format.quote);
    // Lines go straight to the new file, unless they must be sorted first or
    // the old file would be cut before the run is sure to succeed.
    if (!options.sort && !csv->WritesInPlace()) {
        ReadKeptRecords(file, *range,
                        [&](const TFaktura& record) { csv->Add(lines.OutputLine(record)); });
        CloseInvoiceFile(file);
        csv->Commit();
        return eoDone;
    }
    // Made while the file is read; the records it holds now tell whether its
    // keys will pay.
    std::optional<TLineSorter> sorter;
    if (options.sort) {
        sorter.emplace(static_cast<std::size_t>(file.WholeRecords()));
    }
    KeptLines kept;
    if (options.format.quote) {
        kept.written.emplace();
    }
    ReadKeptRecords(file, *range, [&](const TFaktura& record) {
        kept.sorted.Add(lines.Line(record));
        if (kept.written) {
            kept.written->Add(lines.OutputLine(record));
        }
    });
    CloseInvoiceFile(file);
    const std::vector<std::string_view>& written = kept.Written();
    if (options.sort) {
        for (const std::uint32_t index : sorter->Order(kept.sorted.Lines())) {
            csv->Add(written[index]);
        }
    } else {
        for (const std::string_view line : written) {
            csv->Add(line);
        }
    }
    csv->Commit();
    return eoDone;
}

} // namespace korvan
