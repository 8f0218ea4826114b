#include "export_run.h"

#include "csv_file.h"
#include "date_text.h"
#include "errors.h"
#include "invoice_file.h"
#include "kept_lines.h"
#include "line_reading.h"
#include "line_sort.h"
#include "platform/files.h"
#include "polish_charsets.h"
#include "workbook_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

namespace korvan {

namespace {

// A bound that is no calendar date, or a start after the end, would export
// the wrong invoices and report it done: a bad range too.
std::optional<TDateRange> ReadRange(const std::string& fromText, const std::string& toText) {
    try {
        const std::optional<TDateValue> from = DateTextToBound(fromText);
        if (!from) {
            return std::nullopt;
        }
        const std::optional<TDateValue> to = DateTextToBound(toText);
        if (!to || *from > *to) {
            return std::nullopt;
        }
        return TDateRange{*from, *to};
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

TOutputFile OpenOutput(const std::string& outputFileName,
                       const std::optional<os::FileIdentity>& invoiceFile,
                       const TExportOptions& options) {
    if (options.toStandardOutput) {
        return TOutputFile(StandardOutput{}, invoiceFile);
    }
    // Replacing the output would destroy the invoices themselves. Refused here
    // before the work, and again when the new file is put in place.
    if (invoiceFile && os::IdentityOf(outputFileName) == invoiceFile) {
        throw EFCreateError::IsInvoiceFile(outputFileName);
    }
    return TOutputFile(outputFileName, invoiceFile);
}

std::unique_ptr<TExportFile> OpenExportFile(const std::string& outputFileName,
                                            const std::optional<os::FileIdentity>& invoiceFile,
                                            const TExportOptions& options) {
    TOutputFile output = OpenOutput(outputFileName, invoiceFile, options);
    if (options.fileFormat == ffXlsx) {
        return std::make_unique<TWorkbookFile>(std::move(output));
    }
    return std::make_unique<TCsvFile>(std::move(output), options.format);
}

// The lines held back for sorting or for a file written in place, in the
// forms the export asks for.
struct HeldLines {
    std::optional<TKeptLines> plain;
    std::optional<TKeptLines> quoted;

    explicit HeldLines(TLineForms forms) {
        if (forms.plain) {
            plain.emplace();
        }
        if (forms.quoted) {
            quoted.emplace();
        }
    }
    const TLineViews& Written() const { return quoted ? quoted->Lines() : plain->Lines(); }
};

TExportOutcome Export(const std::string& invoiceFileName, const std::string& dateFromText,
                      const std::string& dateToText, const std::string& outputFileName,
                      const TExportOptions& options, TExportReport& report) {
    SourceCodePage = cpMazovia;
    const std::optional<TDateRange> range = ReadRange(dateFromText, dateToText);
    if (!range) {
        return eoBadDateRange;
    }
    if (!os::IsExistingFile(invoiceFileName)) {
        return eoInvoiceFileMissing;
    }
    TInvoiceFile file = OpenInvoiceFile(invoiceFileName);
    const std::unique_ptr<TExportFile> output =
        OpenExportFile(outputFileName, file.Identity(), options);
    std::optional<TLineSorter> sorter;
    if (options.sort) {
        sorter.emplace();
    }
    TReadProgress progress;
    if (options.progress) {
        const std::optional<std::uint64_t> inFile =
            file.IsStream() ? std::nullopt : std::optional(file.WholeRecords());
        progress = [&options, inFile](std::uint64_t read) {
            return options.progress({.recordsRead = read, .recordsInFile = inFile});
        };
    }
    // Dropped unfinished, the CSV leaves the old file as it was.
    const auto readKeptLines = [&](TLineForms forms, const TTakeLine& take) {
        if (!ReadKeptLines(file, *range, forms, take, progress)) {
            throw EExportCancelled();
        }
    };
    // Lines go straight to the new file, unless they must be sorted first or
    // the old file would be cut before the run is sure to succeed. A workbook
    // tells its fields apart by their quotes.
    const bool quote = options.format.quote || options.fileFormat == ffXlsx;
    if (!options.sort && !output->WritesInPlace()) {
        readKeptLines({.plain = !quote, .quoted = quote},
                      [&](std::string_view plain, std::string_view quoted) {
                          output->Add(quote ? quoted : plain);
                      });
        CloseInvoiceFile(file);
        output->Commit();
        report.invoicesWritten = output->Lines();
        return eoDone;
    }
    const TLineForms forms{.plain = options.sort || !quote, .quoted = quote};
    HeldLines held(forms);
    readKeptLines(forms, [&](std::string_view plain, std::string_view quoted) {
        if (held.plain) {
            held.plain->Add(plain);
        }
        if (held.quoted) {
            held.quoted->Add(quoted);
        }
    });
    CloseInvoiceFile(file);
    const TLineViews& written = held.Written();
    if (options.sort) {
        const std::vector<std::uint32_t> order = sorter->Order(held.plain->Lines());
        output->AddAll(order.size(), [&](std::size_t i) { return written[order[i]]; });
    } else {
        output->AddAll(written.size(), [&](std::size_t i) { return written[i]; });
    }
    output->Commit();
    report.invoicesWritten = output->Lines();
    return eoDone;
}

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
                         const TExportOptions& options, TExportReport* report) {
    TExportReport unused;
    // A failed allocation says so in words; the CSV is dropped unfinished on
    // the way out, as after any other failure.
    try {
        return Export(invoiceFileName, dateFromText, dateToText, outputFileName, options,
                      report != nullptr ? *report : unused);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

TFileFormat FileFormatForName(const std::string& fileName) {
    constexpr std::string_view kWorkbookExtension = ".xlsx";
    if (fileName.size() < kWorkbookExtension.size()) {
        return ffCsv;
    }
    const std::string_view end =
        std::string_view(fileName).substr(fileName.size() - kWorkbookExtension.size());
    const bool workbook =
        std::equal(end.begin(), end.end(), kWorkbookExtension.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return workbook ? ffXlsx : ffCsv;
}

std::string InvoiceCountText(std::uint64_t count) {
    const std::uint64_t lastTwo = count % 100;
    const std::uint64_t last = count % 10;
    const char* form = "faktur";
    if (count == 1) {
        form = "faktura";
    } else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) {
        form = "faktury";
    }
    return std::to_string(count) + " " + form;
}

std::string WrittenInvoicesText(std::uint64_t count, const std::string& fileName) {
    const std::string where =
        fileName.empty() ? "Na standardowym wyjściu" : "W pliku " + ShownName(fileName);
    return where + ": " + InvoiceCountText(count) + ".";
}

} // namespace korvan
