// korvan2csv-cli: the export from the command line, for scripts and batch use.

#include "arguments.h"
#include "error_report.h"
#include "errors.h"
#include "export_run.h"
#include "platform/console.h"
#include "platform/error_text.h"
#include "platform/files.h"
#include "platform/standard_output.h"
#include "platform/write_signals.h"

#include <exception>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

// Scripts act on these numbers, and the last lines of kUsage list them, so a change here has to be
// made there as well.
constexpr int kExitDone = 0;
constexpr int kExitError = 1;
constexpr int kExitBadDateRange = 2;
constexpr int kExitInvoiceFileMissing = 3;
constexpr int kExitUsage = 64;

constexpr const char* kProgram = "korvan2csv-cli";

constexpr const char* kUsage =
    "Użycie: korvan2csv-cli [OPCJE] PLIK_FAKTUR DATA_OD DATA_DO PLIK_CSV\n"
    "\n"
    "Eksportuje faktury programu KORVAN z pliku danych PLIK_FAKTUR do pliku\n"
    "PLIK_CSV (pola zakończone \";\", wiersze CR LF). PLIK_FAKTUR \"-\" oznacza\n"
    "standardowe wejście, PLIK_CSV \"-\" standardowe wyjście. Nazwa PLIK_CSV\n"
    "zakończona na .xlsx daje skoroszyt Excela, w którym każde pole jest tekstem.\n"
    "\n"
    "  DATA_OD, DATA_DO      zakres dat dokumentów w postaci DD-MM-RRRR\n"
    "  --sort                sortuj kontrahentów alfabetycznie (bez tej opcji\n"
    "                        faktury zostają w szyku chronologicznym)\n"
    "  --format FORMAT       csv albo xlsx (skoroszyt Excela); bez tej opcji\n"
    "                        decyduje rozszerzenie nazwy PLIK_CSV\n"
    "  --encoding KODOWANIE  windows-1250 (domyślne) albo utf-8\n"
    "  --bom                 zacznij plik UTF-8 znacznikiem BOM\n"
    "  --quote               ujmij w cudzysłów pola zawierające \";\", cudzysłów,\n"
    "                        CR lub LF (RFC 4180)\n"
    "  --quiet               bez komunikatu \"Koniec eksportu!\"\n"
    "  --version             pokaż wersję programu\n"
    "  --help                pokaż tę pomoc\n"
    "  --                    koniec opcji\n"
    "\n"
    "Kod wyjścia: 0 koniec eksportu, 1 błąd, 2 niewłaściwy zakres dat,\n"
    "3 brak pliku faktur, 64 niewłaściwe wywołanie.\n";

// A message on standard output that cannot be written whole (a pipe whose
// reader has gone, a full disk) fails the run, as in the other tools of a
// pipeline; what cannot be said on standard error changes nothing.
void Say(std::string_view text) {
    // Zero means the text was written; any other value is the system's error number, whose text
    // becomes the reason of the exception.
    if (const int error = korvan::os::WriteMessage(korvan::os::MessageStream::Output, text)) {
        throw korvan::EWriteError(korvan::os::SystemErrorText(error));
    }
}

void Complain(std::string_view text) {
    // A failed write is dropped, not thrown: main calls this from its catch blocks, where an
    // exception would escape and the exit code would be lost.
    korvan::os::WriteMessage(korvan::os::MessageStream::Error, text);
}

// "-" reads the invoices from standard input.
std::string InvoiceFileName(const std::string& given) {
    return given == "-" ? korvan::os::StandardInputName() : given;
}

// Standard output carries the CSV for "-", and for a name that leads to the
// same file or pipe (/dev/stdout, /dev/fd/1): the closing message must not
// land in it.
bool CsvGoesToStandardOutput(const korvan::cli::Arguments& args) {
    if (args.options.toStandardOutput) {
        return true;
    }
    // When standard output has no identity to compare, the answer is false, whatever the output
    // name leads to.
    const std::optional<korvan::os::FileIdentity> output = korvan::os::StandardOutputIdentity();
    return output && korvan::os::IdentityOf(args.outputFile) == output;
}

int Run(const korvan::cli::Arguments& args) {
    // Settled before the export starts, because the export can create or replace what the output
    // name leads to.
    const bool csvOnStandardOutput = CsvGoesToStandardOutput(args);
    korvan::TExportReport report;
    switch (korvan::ExportRun(InvoiceFileName(args.invoiceFile), args.dateFrom, args.dateTo,
                              args.outputFile, args.options, &report)) {
    case korvan::eoBadDateRange:
        Complain("Niewłaściwy zakres dat!\n");
        return kExitBadDateRange;
    case korvan::eoInvoiceFileMissing:
        // The name appears as the user gave it, so standard input shows as "-", and control
        // characters come out escaped.
        Complain("Taki plik faktur nie istnieje\n" + korvan::ShownName(args.invoiceFile) + "\n");
        return kExitInvoiceFileMissing;
    case korvan::eoDone:
        if (!args.quiet) {
            (csvOnStandardOutput ? Complain : Say)("Koniec eksportu!\n");
            // The count goes to standard error even when the line before it goes to standard
            // output. For "-" the name passed is empty, while a name such as /dev/stdout is passed
            // as given.
            Complain(korvan::WrittenInvoicesText(report.invoicesWritten,
                                                 args.options.toStandardOutput ? std::string()
                                                                               : args.outputFile) +
                     "\n");
        }
        return kExitDone;
    }
    // An outcome without a case above ends here as a plain error.
    return kExitError;
}

int Answer(korvan::cli::Request request) {
    if (request == korvan::cli::Request::Version) {
        Say(std::string(kProgram) + " " + KORVAN_VERSION + "\n");
    } else {
        Say(kUsage);
    }
    return kExitDone;
}

} // namespace

int main(int argc, char** argv) {
    // Comes before any file is opened: on POSIX systems a new file takes the lowest free
    // descriptor, so with a standard stream closed, the invoice or CSV file could get its number
    // and receive the messages.
    korvan::os::HoldClosedStandardStreams();
    // Say relies on a failed write coming back as an error number. By default a POSIX system ends
    // the process with SIGPIPE when a pipe has no reader, and no exit code of ours would be
    // returned.
    korvan::os::ReportFailedWritesAsErrors();
    const korvan::cli::ParsedArguments parsed =
        korvan::cli::ParseArguments(korvan::os::CommandLineArguments(argc, argv));
    if (const auto* error = std::get_if<korvan::cli::UsageError>(&parsed)) {
        // The reason and the help both go to standard error, so a redirected standard output stays
        // empty.
        Complain(std::string(kProgram) + ": " + error->reason + "\n\n" + kUsage);
        return kExitUsage;
    }
    // Help and version are answered inside the try as well, because Say throws when standard
    // output cannot take the text.
    try {
        if (const auto* request = std::get_if<korvan::cli::Request>(&parsed)) {
            return Answer(*request);
        }
        return Run(std::get<korvan::cli::Arguments>(parsed));
    } catch (const korvan::Exception& error) {
        // This handler has to stand before the one for std::exception, from which
        // korvan::Exception derives; the other way round, the reason would be lost from the
        // report.
        Complain(korvan::ErrorReportText(error.what(), error.Reason()) + "\n");
        return kExitError;
    } catch (const std::exception& error) {
        Complain(korvan::ErrorReportText(error.what()) + "\n");
        return kExitError;
    }
}
