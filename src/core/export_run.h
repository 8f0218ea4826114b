#pragma once

#include "csv_file.h"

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

// What the command line may ask beyond that; the defaults are the export above.
struct TExportOptions {
    bool sort = false;
    TCsvFormat format;
    bool toStandardOutput = false; // instead of the output file, whose name is then unused
};

// The same export, its lines ordered as above whatever the format.
TExportOutcome ExportRun(const std::string& invoiceFileName, const std::string& dateFromText,
                         const std::string& dateToText, const std::string& outputFileName,
                         const TExportOptions& options);

} // namespace korvan
