#pragma once

#include "csv_file.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace korvan {

enum class TExportOutcome {
    eoBadDateRange,       // a range text is no date text; nothing was opened
    eoInvoiceFileMissing, // the invoice file name names no file; nothing was opened
    eoDone,               // the CSV file was written
};
using enum TExportOutcome;

// Exports the invoices dated within [date-from, date-to] (and those whose date
// reads as 0) from the KORVAN invoice data file to the CSV file. Other failures
// are raised: EInOutError, EConvertError, EFCreateError, EWriteError.
TExportOutcome ExportRun(const std::string& invoiceFileName, const std::string& dateFromText,
                         const std::string& dateToText, const std::string& outputFileName,
                         bool sort);

// How far a run has read, for a progress display.
struct TExportProgress {
    std::uint64_t recordsRead = 0;
    std::optional<std::uint64_t> recordsInFile; // none for a stream
};

// Called between batches of records; false stops the run, which then raises
// EExportCancelled with the old CSV as it was.
using TExportProgressReport = std::function<bool(const TExportProgress&)>;

// What the lines are written as: the CSV, or an Excel workbook that keeps every
// field a text (see TWorkbookFile).
enum class TFileFormat { ffCsv, ffXlsx };
using enum TFileFormat;

// The format a file name asks for: a workbook for a name ending in ".xlsx", in
// any case; the CSV for any other.
TFileFormat FileFormatForName(const std::string& fileName);

// What the command line and the window may ask beyond that; the defaults are
// the export above.
struct TExportOptions {
    bool sort = false;
    TFileFormat fileFormat = ffCsv;
    TCsvFormat format;             // the CSV's bytes; unused for a workbook
    bool toStandardOutput = false; // instead of the output file, whose name is then unused
    TExportProgressReport progress;
};

// What a finished export wrote, for the closing message.
struct TExportReport {
    std::uint64_t invoicesWritten = 0;
};

// The same export, its lines ordered as above whatever the format. With
// eoDone, report (where given) says what was written.
TExportOutcome ExportRun(const std::string& invoiceFileName, const std::string& dateFromText,
                         const std::string& dateToText, const std::string& outputFileName,
                         const TExportOptions& options, TExportReport* report = nullptr);

// "1 faktura", "2 faktury", "5 faktur", "22 faktury": the number of invoices
// in words, in the Polish plural form that number takes.
std::string InvoiceCountText(std::uint64_t count);

// The line under "Koniec eksportu!": how many invoices went where ("W pliku
// C:\faktury.csv: 238 faktur."; an empty name is standard output).
std::string WrittenInvoicesText(std::uint64_t count, const std::string& fileName);

} // namespace korvan
