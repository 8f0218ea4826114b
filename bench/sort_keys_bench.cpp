// Whether the sort could read its keys from ICU's sort keys, as on Windows it
// reads them from the system's, rather than from tables of ranks of single
// bytes: times, on the lines of each shape the export benchmark uses, typical
// and long, the sort by ranks, the sort by whole sort keys (the way the sort
// goes where the platform tells nothing of single characters), and less than
// a sort by pieces of sort keys would cost: the first eight bytes of every
// line's sort key from ucol_nextSortKeyPart, before any comparison.
//
//   sort_keys_bench [RECORDS] [FOLDER]      (default 100000, the temp folder)

#include "date_text.h"
#include "invoice_file.h"
#include "kept_lines.h"
#include "line_reading.h"
#include "line_sort.h"
#include "polish_charsets.h"
#include "synthetic_invoices.h"
#include "windows1250.h"

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The milliseconds each of the ways takes, the ways taking turns.
std::vector<double> TimeInTurn(const std::vector<std::function<void()>>& ways, int runs) {
    std::vector<std::vector<double>> times(ways.size());
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < ways.size(); ++i) {
            const auto start = Clock::now();
            ways[i]();
            times[i].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::vector<double> medians;
    for (const std::vector<double>& t : times) {
        medians.push_back(Median(t));
    }
    return medians;
}

// The first eight bytes of each line's sort key, as the sort by pieces would
// start. Only the first 64 characters of each line are decoded and handed to
// ICU, which is more than eight bytes of key take on these lines, and less
// work than a real sort by pieces would do: a bound from below.
std::uint64_t FirstPieces(UCollator* collator, const korvan::TLineViews& lines) {
    std::uint64_t sum = 0;
    std::u16string text;
    for (std::string_view line : lines) {
        line = line.substr(0, 64);
        text.resize(line.size());
        korvan::DecodeWindows1250Into(line, text.data());
        UCharIterator iterator;
        uiter_setString(&iterator, text.data(), static_cast<std::int32_t>(text.size()));
        std::uint32_t state[2] = {0, 0};
        std::uint8_t piece[8] = {};
        UErrorCode status = U_ZERO_ERROR;
        ucol_nextSortKeyPart(collator, &iterator, state, piece, sizeof piece, &status);
        if (U_FAILURE(status)) {
            std::abort();
        }
        sum += piece[0];
    }
    return sum;
}

} // namespace

int main(int argc, char** argv) {
    using korvan::synthetic::Fill;
    const unsigned records =
        argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    const std::string folder =
        argc > 2 ? argv[2] : (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
    const std::string invoices = folder + "/korvan-sort-keys-bench.rek";
    // The lines as the export makes them: Mazovia letters in Windows-1250.
    korvan::SourceCodePage = korvan::cpMazovia;

    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("pl_PL", &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    if (U_FAILURE(status)) {
        return 1;
    }
    std::printf("%u records, Polish collation; medians of 7 runs, ms\n", records);
    std::printf("%-8s %8s %9s %11s %15s  %s\n", "lines", "ranks", "sort keys", "first 8 B",
                "first 8 B/ranks", "shape");
    for (const Fill fill : {Fill::Typical, Fill::Dense}) {
        for (const korvan::synthetic::ShapeName& shape : korvan::synthetic::kShapes) {
            if (!korvan::synthetic::WriteInvoiceFile(invoices, records, 2007, fill, shape.shape)) {
                return 1;
            }
            korvan::TKeptLines kept;
            korvan::TInvoiceFile file(invoices);
            korvan::ReadKeptLines(
                file, {korvan::DateTextToDate("01-01-1995"), korvan::DateTextToDate("31-12-2099")},
                {}, [&](std::string_view plain, std::string_view) { kept.Add(plain); });
            const korvan::TLineViews& lines = kept.Lines();
            std::uint64_t sink = 0;
            const std::vector<double> ms = TimeInTurn(
                {[&] { sink += korvan::SortOrder(lines, korvan::TSortKeys::Ranks)[0]; },
                 [&] { sink += korvan::SortOrder(lines, korvan::TSortKeys::PlatformSortKeys)[0]; },
                 [&] { sink += FirstPieces(collator, lines); }},
                7);
            std::printf("%-8s %8.1f %9.1f %11.1f %15.2f  %s\n",
                        fill == Fill::Typical ? "typical" : "long", ms[0], ms[1], ms[2],
                        ms[2] / ms[0], shape.name);
            if (sink == 1) {
                std::printf(" ");
            }
        }
    }
    ucol_close(collator);
    std::remove(invoices.c_str());
    return 0;
}
