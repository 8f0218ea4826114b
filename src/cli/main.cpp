// korvan2csv-cli: the export from the command line, for scripts and batch use.

#include "error_report.h"
#include "errors.h"
#include "export_run.h"
#include "platform/write_signals.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitError = 1;
constexpr int kExitBadDateRange = 2;
constexpr int kExitInvoiceFileMissing = 3;
constexpr int kExitUsage = 64;

constexpr const char* kUsage =
    "Użycie: korvan2csv-cli [--sort] PLIK_FAKTUR DATA_OD DATA_DO PLIK_CSV\n"
    "\n"
    "Eksportuje faktury programu KORVAN z pliku danych PLIK_FAKTUR do pliku\n"
    "PLIK_CSV (Windows-1250, pola zakończone \";\", wiersze CR LF).\n"
    "\n"
    "  DATA_OD, DATA_DO  zakres dat dokumentów w postaci DD-MM-RRRR\n"
    "  --sort            sortuj kontrahentów alfabetycznie (bez tej opcji\n"
    "                    faktury zostają w szyku chronologicznym)\n"
    "  --help            pokaż tę pomoc\n"
    "\n"
    "Kod wyjścia: 0 koniec eksportu, 1 błąd, 2 niewłaściwy zakres dat,\n"
    "3 brak pliku faktur, 64 niewłaściwe wywołanie.\n";

struct Arguments {
    std::string invoiceFile;
    std::string dateFrom;
    std::string dateTo;
    std::string outputFile;
    bool sort = false;
};

// "--sort" may stand first or last; everything else is positional, so that
// names and dates are passed on byte for byte.
std::optional<Arguments> ParseArguments(std::vector<std::string> args) {
    Arguments parsed;
    if (!args.empty() && args.front() == "--sort") {
        parsed.sort = true;
        args.erase(args.begin());
    } else if (!args.empty() && args.back() == "--sort") {
        parsed.sort = true;
        args.pop_back();
    }
    if (args.size() != 4) {
        return std::nullopt;
    }
    parsed.invoiceFile = args[0];
    parsed.dateFrom = args[1];
    parsed.dateTo = args[2];
    parsed.outputFile = args[3];
    return parsed;
}

int Run(const Arguments& args) {
    switch (korvan::ExportRun(args.invoiceFile, args.dateFrom, args.dateTo, args.outputFile,
                              args.sort)) {
    case korvan::eoBadDateRange:
        std::cerr << "Niewłaściwy zakres dat!\n";
        return kExitBadDateRange;
    case korvan::eoInvoiceFileMissing:
        std::cerr << "Taki plik faktur nie istnieje\n" << args.invoiceFile << '\n';
        return kExitInvoiceFileMissing;
    case korvan::eoDone:
        std::cout << "Koniec eksportu!\n";
        return kExitDone;
    }
    return kExitError;
}

} // namespace

int main(int argc, char** argv) {
    korvan::os::ReportFailedWritesAsErrors();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << kUsage;
        return kExitDone;
    }
    const std::optional<Arguments> parsed = ParseArguments(args);
    if (!parsed) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    try {
        return Run(*parsed);
    } catch (const std::exception& error) {
        std::cerr << korvan::ErrorReportText(error.what()) << '\n';
        return kExitError;
    }
}
