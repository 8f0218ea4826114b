// The whole export, files and all. The first byte holds flags, then come the
// two date texts of ten bytes each, and the rest is the invoice file. Whatever
// happens, the invoice file stays as it was; a run that fails or ends in any
// outcome but eoDone leaves the old CSV byte for byte; and the sorted CSV holds
// the same lines as the unsorted one.

#include "errors.h"
#include "export_run.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum Flags : std::uint8_t {
    kOldCsvExists = 1U << 0U,
    kOutputLinksToInvoices = 1U << 1U,
    kWideRange = 1U << 2U, // dates that always read, so that most runs go through
};

const std::string kOldCsv = "earlier;export;\r\n";

// In memory where it can be; removed when the fuzzer exits.
class WorkFolder {
public:
    WorkFolder() : path_(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") {
        path_ += "/fuzz-export-XXXXXX";
        if (::mkdtemp(path_.data()) == nullptr) {
            std::abort();
        }
    }
    ~WorkFolder() {
        ::unlink(File("FAKT.REK").c_str());
        ::unlink(File("out.csv").c_str());
        ::rmdir(path_.c_str());
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

const WorkFolder& Folder() {
    static const WorkFolder folder;
    return folder;
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

std::optional<std::string> ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Require(bool property) {
    if (!property) {
        std::abort();
    }
}

struct Result {
    std::optional<korvan::TExportOutcome> outcome; // none when the run raised an error
    std::string errorType;
    std::optional<std::string> csv;
};

Result Run(const std::string& invoices, const std::string& from, const std::string& to,
           const std::string& output, bool sort) {
    Result result;
    try {
        result.outcome = korvan::ExportRun(invoices, from, to, output, sort);
    } catch (const korvan::EInOutError&) {
        result.errorType = "EInOutError";
    } catch (const korvan::EConvertError&) {
        result.errorType = "EConvertError";
    } catch (const korvan::EFCreateError&) {
        result.errorType = "EFCreateError";
    } catch (const korvan::EWriteError&) {
        result.errorType = "EWriteError";
    }
    result.csv = ReadFile(output);
    return result;
}

// Lines may hold ";" and CR LF of their own, but each ends in ";" CR LF: cut at
// every such place, the pieces of a permuted file are a permutation too.
std::vector<std::string> SortedPieces(const std::string& csv) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t end = csv.find(";\r\n"); end != std::string::npos;
         end = csv.find(";\r\n", start)) {
        pieces.push_back(csv.substr(start, end + 3 - start));
        start = end + 3;
    }
    pieces.push_back(csv.substr(start));
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 21) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const auto* text = reinterpret_cast<const char*>(data);
    const bool wide = (flags & kWideRange) != 0;
    const std::string from = wide ? "01-01-0001" : std::string(text + 1, 10);
    const std::string to = wide ? "31-12-9999" : std::string(text + 11, 10);
    const std::string invoiceBytes(text + 21, size - 21);

    const std::string invoices = Folder().File("FAKT.REK");
    const std::string output = Folder().File("out.csv");
    WriteFile(invoices, invoiceBytes);
    const bool linked = (flags & kOutputLinksToInvoices) != 0;

    std::optional<Result> results[2];
    for (const bool sort : {false, true}) {
        ::unlink(output.c_str());
        if (linked) {
            Require(::symlink("FAKT.REK", output.c_str()) == 0);
        } else if ((flags & kOldCsvExists) != 0) {
            WriteFile(output, kOldCsv);
        }
        const std::optional<std::string> before = ReadFile(output);
        Result& result = results[sort ? 1 : 0].emplace(Run(invoices, from, to, output, sort));

        Require(ReadFile(invoices) == invoiceBytes);
        if (linked) {
            // Refused as soon as the invoice file is open, unless the dates
            // stopped the run before.
            Require(result.errorType == "EFCreateError" ||
                    result.outcome == korvan::eoBadDateRange);
        }
        if (result.outcome != korvan::eoDone) {
            Require(result.csv == before);
        }
    }
    const Result& unsorted = *results[0];
    const Result& sorted = *results[1];
    Require(unsorted.outcome == sorted.outcome && unsorted.errorType == sorted.errorType);
    if (unsorted.outcome == korvan::eoDone && !linked) {
        Require(unsorted.csv && sorted.csv);
        Require(SortedPieces(*unsorted.csv) == SortedPieces(*sorted.csv));
    }
    ::unlink(output.c_str());
    return 0;
}
