#include "errors.h"
#include "export_run.h"
#include "polish_charsets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace korvan {
namespace {

using test::RecordBuilder;
using test::TempDir;

const std::string kOldCsv = "earlier;export;\r\n";

class ExportRunTest : public ::testing::Test {
protected:
    void TearDown() override { SourceCodePage = cpWindows1250; }

    // Writes the records as the invoice file and exports them.
    TExportOutcome Export(const std::vector<RecordBuilder>& records, const std::string& from,
                          const std::string& to, bool sort = false) {
        test::WriteFile(invoices_, test::Concat(records));
        return ExportRun(invoices_, from, to, output_, sort);
    }
    std::string Output() const { return test::ReadFile(output_); }

    TempDir dir_;
    std::string invoices_ = dir_.File("FAKT2007.REK");
    std::string output_ = dir_.File("out.csv");
};

RecordBuilder Named(const std::string& name, unsigned day, unsigned month, unsigned year) {
    RecordBuilder record;
    record.Text(faktura::kNamePart1, name).Date(day, month, year);
    return record;
}

TEST_F(ExportRunTest, WritesTheKeptLinesInFileOrderWithMazoviaLettersConverted) {
    std::vector<RecordBuilder> records{Named("Z\x92oty", 5, 3, 2007), Named("Beta", 6, 3, 2007),
                                       Named("Alfa", 7, 3, 2007)};
    records[1].Text(155, "FV 1/2007").Row(2, "towar");
    EXPECT_EQ(Export(records, "01-01-1995", "31-12-2007"), eoDone);
    EXPECT_EQ(Output(), "Z\xB3oty;;;;;;;\r\nBeta;FV 1/2007;;;;;;towar;\r\nAlfa;;;;;;;\r\n");
    EXPECT_EQ(SourceCodePage, cpMazovia);
    EXPECT_EQ(TargetCodePage, cpWindows1250);
}

// The first field of every line, each followed by ";".
std::string FirstFields(const std::string& csv) {
    std::string names;
    for (std::size_t start = 0; start < csv.size();) {
        const std::size_t end = csv.find("\r\n", start);
        if (end == std::string::npos) {
            return names + "<a line without CR LF>";
        }
        names += csv.substr(start, csv.find(';', start) - start) + ";";
        start = end + 2;
    }
    return names;
}

TEST_F(ExportRunTest, KeepsTheDatesWithinTheRangeBoundsIncludedAndThoseThatReadAsZero) {
    const std::vector<RecordBuilder> records{
        Named("before", 4, 3, 2007),  Named("from", 5, 3, 2007),    Named("to", 10, 3, 2007),
        Named("after", 11, 3, 2007),  Named("zero bytes", 0, 0, 0), Named("no day", 0, 3, 2007),
        Named("day 0", 30, 12, 1899), Named("year 95", 5, 3, 95),   Named("wide", 5, 3, 20070),
    };
    const struct {
        const char* from;
        const char* to;
        const char* kept;
    } cases[] = {
        {"05-03-2007", "10-03-2007", "from;to;zero bytes;no day;day 0;wide;"},
        {"05-03-2007", "05-03-2007", "from;zero bytes;no day;day 0;wide;"},
        // 30-12-1899 is a date, whose value happens to be 0.
        {"30-12-1899", "30-12-1899", "zero bytes;no day;day 0;"},
        {"01-01-0001", "31-12-9999", "before;from;to;after;zero bytes;no day;day 0;year 95;wide;"},
        {" 5- 3-2007", "05-03-2007", "from;zero bytes;no day;day 0;wide;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        ASSERT_EQ(Export(records, c.from, c.to), eoDone);
        EXPECT_EQ(FirstFields(Output()), c.kept);
    }
}

// The closing message says how many invoices went out, sorted or not,
// replaced in one step or written in place.
TEST_F(ExportRunTest, ReportsHowManyInvoicesWereWritten) {
    std::vector<RecordBuilder> records;
    for (unsigned day = 1; day <= 28; ++day) {
        records.push_back(Named("n" + std::to_string(day), day, 2, 2007));
    }
    test::WriteFile(invoices_, test::Concat(records));
    for (const bool sort : {false, true}) {
        for (const bool quote : {false, true}) {
            SCOPED_TRACE(std::to_string(sort) + std::to_string(quote));
            TExportOptions options;
            options.sort = sort;
            options.format.quote = quote;
            TExportReport report;
            ASSERT_EQ(ExportRun(invoices_, "05-02-2007", "26-02-2007", output_, options, &report),
                      eoDone);
            EXPECT_EQ(report.invoicesWritten, 22U);
        }
    }
}

// A long run tells how far it has read, and stops when asked, leaving the old
// CSV and no temporary file, sorted or not.
TEST_F(ExportRunTest, ReportsItsProgressAndStopsWhenAsked) {
    const std::vector<RecordBuilder> records(500, Named("n", 1, 2, 2007));
    test::WriteFile(invoices_, test::Concat(records));
    for (const bool sort : {false, true}) {
        SCOPED_TRACE(sort);
        test::WriteFile(output_, kOldCsv);
        std::vector<TExportProgress> seen;
        TExportOptions options;
        options.sort = sort;
        options.progress = [&](const TExportProgress& progress) {
            seen.push_back(progress);
            return true;
        };
        ASSERT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, options), eoDone);
        ASSERT_GT(seen.size(), 2U);
        EXPECT_EQ(seen.back().recordsRead, 500U);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].recordsInFile, std::optional<std::uint64_t>(500));
            EXPECT_TRUE(i == 0 || seen[i].recordsRead > seen[i - 1].recordsRead);
        }

        test::WriteFile(output_, kOldCsv);
        int calls = 0;
        options.progress = [&](const TExportProgress&) { return ++calls < 3; };
        EXPECT_THROW(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, options),
                     EExportCancelled);
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(Output(), kOldCsv);
        EXPECT_EQ(test::FolderEntries(dir_.Path()).size(), 2U);
    }
}

TEST(InvoiceCountText, TakesThePolishPluralForm) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 faktur"},      {1, "1 faktura"},      {2, "2 faktury"},       {4, "4 faktury"},
        {5, "5 faktur"},      {11, "11 faktur"},     {12, "12 faktur"},      {14, "14 faktur"},
        {21, "21 faktur"},    {22, "22 faktury"},    {101, "101 faktur"},    {112, "112 faktur"},
        {122, "122 faktury"}, {1000, "1000 faktur"}, {1002, "1002 faktury"},
    };
    for (const auto& [count, text] : cases) {
        EXPECT_EQ(InvoiceCountText(count), text);
    }
}

TEST_F(ExportRunTest, AnInvoiceFileWithoutAWholeRecordGivesAnEmptyCsv) {
    for (const std::string& bytes : {std::string(), std::string(kInvoiceRecordSize - 1, 'x')}) {
        test::WriteFile(output_, kOldCsv);
        test::WriteFile(invoices_, bytes);
        EXPECT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false), eoDone);
        EXPECT_EQ(Output(), "");
    }
}

TEST_F(ExportRunTest, ATrailingPieceIsNotRead) {
    test::WriteFile(invoices_, Named("one", 1, 1, 2000).Bytes() + std::string(100, '\x92'));
    EXPECT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false), eoDone);
    EXPECT_EQ(Output(), "one;;;;;;;\r\n");
}

TEST_F(ExportRunTest, UnreadableRangesAndMissingFilesAreOutcomesThatTouchNothing) {
    test::WriteFile(invoices_, Named("x", 1, 1, 2000).Bytes());
    const struct {
        const char* name;
        std::string invoices, from, to;
        TExportOutcome outcome;
    } cases[] = {
        {"empty date-to field", invoices_, "01-01-1995", "  -  -    ", eoBadDateRange},
        {"empty date-from field, missing file", dir_.File("missing"), "  -  -    ", "01-01-1995",
         eoBadDateRange},
        {"half-typed date-from", invoices_, "12-  -    ", "01-01-1995", eoBadDateRange},
        // Integers that form no date: as a bound the mark of an undated record
        // would let every invoice in, or keep every one out.
        {"date-from 31-02-2007", invoices_, "31-02-2007", "31-12-2099", eoBadDateRange},
        {"date-to 31-04-2007", invoices_, "01-01-1995", "31-04-2007", eoBadDateRange},
        {"date-to 00-13-2007", invoices_, "01-01-1995", "00-13-2007", eoBadDateRange},
        {"date-from 29-02-1900", dir_.File("missing"), "29-02-1900", "31-12-2099", eoBadDateRange},
        {"start after the end", invoices_, "10-03-2007", "05-03-2007", eoBadDateRange},
        {"missing invoice file", dir_.File("missing"), "01-01-1995", "31-12-2099",
         eoInvoiceFileMissing},
        {"empty invoice file name", "", "01-01-1995", "31-12-2099", eoInvoiceFileMissing},
        {"a folder as invoice file", dir_.Path(), "01-01-1995", "31-12-2099", eoInvoiceFileMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(output_, kOldCsv);
        SourceCodePage = cpWindows1250;
        EXPECT_EQ(ExportRun(c.invoices, c.from, c.to, output_, true), c.outcome);
        EXPECT_EQ(Output(), kOldCsv);
        EXPECT_EQ(SourceCodePage, cpMazovia);
    }
}

TEST_F(ExportRunTest, ARecordDateThatCannotBeReadStopsTheRunAndLeavesTheCsv) {
    test::WriteFile(output_, kOldCsv);
    const std::vector<RecordBuilder> records{Named("ok", 1, 1, 2000), Named("bad", 123, 123, 2007)};
    EXPECT_THROW_MSG(Export(records, "01-01-1995", "31-12-2099"), EConvertError,
                     "'3-20' is not a valid integer value");
    EXPECT_EQ(Output(), kOldCsv);
}

// Files of many batches are read by more than one thread at once; their lines
// must still come in file order, and of two failures the one that comes first
// in the file must be reported.
std::vector<RecordBuilder> Numbered(unsigned count) {
    std::vector<RecordBuilder> records;
    for (unsigned i = 0; i < count; ++i) {
        records.push_back(Named("r" + std::to_string(1000 + i), 1, 1, i % 3 == 0 ? 1990 : 2000));
    }
    return records;
}

TEST_F(ExportRunTest, AFileOfManyBatchesKeepsItsOrder) {
    EXPECT_EQ(Export(Numbered(2000), "01-01-1995", "31-12-2099"), eoDone);
    std::string expected;
    for (unsigned i = 0; i < 2000; ++i) {
        if (i % 3 != 0) {
            expected += "r" + std::to_string(1000 + i) + ";;;;;;;\r\n";
        }
    }
    EXPECT_EQ(Output(), expected);
}

// Whatever the file is read in, the first failure in file order is the one
// reported: after it every record fails too, so that work done ahead of it
// meets a later failure first. The first failure stands at every place of the
// first 200, so that for any piece read at once up to that size, some lie at
// its end and some at its start.
TEST_F(ExportRunTest, OfTwoFailuresTheFirstInTheFileIsReported) {
    test::WriteFile(output_, kOldCsv);
    for (unsigned first = 0; first < 200; ++first) {
        SCOPED_TRACE(first);
        std::vector<RecordBuilder> records = Numbered(first);
        records.push_back(Named("bad", 123, 123, 2007));
        records.resize(first + 100, Named("worse", 250, 250, 2007));
        EXPECT_THROW_MSG(Export(records, "01-01-1995", "31-12-2099"), EConvertError,
                         "'3-20' is not a valid integer value");
        EXPECT_EQ(Output(), kOldCsv);
    }
}

#ifndef _WIN32
// POSIX only: a folder that forbids new files, and a run as another user. The
// Windows form of a file that cannot be replaced is in win32_files_test.cpp.
// The CSV is made while the invoices are read; a run that stops leaves the old
// file and nothing else, also where the file can only be written in place.
TEST_F(ExportRunTest, ARunThatStopsLeavesTheOldCsvEvenWhereItIsWrittenInPlace) {
    std::vector<RecordBuilder> records(300, Named("ok", 1, 1, 2000));
    records.push_back(Named("bad", 123, 123, 2007));
    test::WriteFile(invoices_, test::Concat(records));
    const std::string locked = dir_.File("locked");
    ::mkdir(locked.c_str(), 0777);
    test::WriteFile(locked + "/out.csv", kOldCsv);
    ::chmod((locked + "/out.csv").c_str(), 0666);
    ::chmod(locked.c_str(), 0555);
    test::WriteFile(output_, kOldCsv);
    ::chmod(output_.c_str(), 0666); // the run below is not root's
    for (const bool sort : {false, true}) {
        for (const std::string& output : {output_, locked + "/out.csv"}) {
            SCOPED_TRACE(output + (sort ? " sorted" : ""));
            test::WriteFile(output, kOldCsv);
            const int status = test::RunInChild(
                [&] {
                    try {
                        ExportRun(invoices_, "01-01-1995", "31-12-2099", output, sort);
                    } catch (const EConvertError&) {
                        return 0;
                    }
                    return 1;
                },
                true);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(test::ReadFile(output), kOldCsv);
        }
    }
    EXPECT_EQ(test::FolderEntries(locked).size(), 1U);
    EXPECT_EQ(test::FolderEntries(dir_.Path()).size(), 3U); // invoices, out.csv, locked
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// A pipe, a named pipe or standard input is read as a stream to its end, record
// by record, a trailing piece left unread, and gives the CSV the same file
// gives, sorted or not. A device is refused before the CSV is touched.
TEST_F(ExportRunTest, StreamsAreReadToTheirEndAndDevicesAreRefused) {
    std::vector<RecordBuilder> records;
    for (int i = 0; i < 1000; ++i) { // many batches
        records.push_back(Named("Klient " + std::to_string(999 - i), 1 + i % 28, 1, 2007));
    }
    const std::string bytes = test::Concat(records) + "trailing piece";
    test::WriteFile(invoices_, bytes);
    const std::string fifo = dir_.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const bool sort : {false, true}) {
        const std::string reference = dir_.File("reference.csv");
        ASSERT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", reference, sort), eoDone);
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(named ? "named pipe" : "pipe") + (sort ? ", sorted" : ""));
            int ends[2] = {-1, -1};
            ASSERT_EQ(::pipe(ends), 0);
            std::thread writer([&] {
                const int to = named ? ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC) : ends[1];
                WriteAll(to, bytes);
                ::close(to);
            });
            const std::string stream = named ? fifo : "/dev/fd/" + std::to_string(ends[0]);
            EXPECT_EQ(ExportRun(stream, "01-01-1995", "31-12-2099", output_, sort), eoDone);
            writer.join();
            ::close(ends[0]);
            if (named) {
                ::close(ends[1]);
            }
            EXPECT_EQ(Output(), test::ReadFile(reference));
        }
    }
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(device);
        test::WriteFile(output_, kOldCsv);
        EXPECT_THROW_MSG(ExportRun(device, "01-01-1995", "31-12-2099", output_, false), EFOpenError,
                         std::string("Plik faktur nie jest plikiem ani strumieniem danych: ") +
                             device);
        EXPECT_EQ(Output(), kOldCsv);
    }
}

// Memory running out is said in words, and the old CSV stays. The lines are
// held (the CSV is written in place) under a limit of a little more address
// space than the process has. AddressSanitizer ends the process on its own
// when memory runs out, so the test says nothing there.
TEST_F(ExportRunTest, RunningOutOfMemoryIsSaidInWordsAndKeepsTheOldCsv) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer ends the process when memory runs out";
#endif
    RecordBuilder record = Named("Kowalski", 1, 1, 2000);
    for (std::size_t row = 1; row <= faktura::kRowCount; ++row) {
        record.Row(row, std::string(60, 'x'));
    }
    test::WriteFile(invoices_, test::Concat(std::vector<RecordBuilder>(3000, record)));
    const std::string locked = dir_.File("locked");
    ::mkdir(locked.c_str(), 0777);
    const std::string output = locked + "/out.csv";
    test::WriteFile(output, kOldCsv);
    ::chmod(output.c_str(), 0666);
    ::chmod(locked.c_str(), 0555); // written in place: every line is held
    const int status = test::RunInChild(
        [&] {
            long pages = 0;
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                std::fscanf(statm, "%ld", &pages);
                std::fclose(statm);
            }
            constexpr rlim_t kHeadroom = 2 << 20; // less than the lines need
            const rlim_t limit = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + kHeadroom;
            const rlimit addressSpace{limit, limit};
            ::setrlimit(RLIMIT_AS, &addressSpace);
            try {
                ExportRun(invoices_, "01-01-1995", "31-12-2099", output, false);
            } catch (const EOutOfMemory& error) {
                return std::string(error.what()) == "Out of memory" ? 0 : 2;
            }
            return 1;
        },
        true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadFile(output), kOldCsv);
}

#endif

TEST_F(ExportRunTest, ACsvThatCannotBeCreatedIsReportedWithItsName) {
    test::WriteFile(invoices_, Named("x", 1, 1, 2000).Bytes());
    test::WriteFile(output_, kOldCsv);
    // A NUL would make the OS write to the name before it: the old CSV here.
    // The message shows the whole name, the NUL as an escape.
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {dir_.File("no such folder/out.csv"), dir_.File("no such folder/out.csv")},
        {output_ + std::string(1, '\0') + ".bak", output_ + "\\x00.bak"},
    };
    for (const auto& c : cases) {
        EXPECT_THROW_MSG(ExportRun(invoices_, "01-01-1995", "31-12-2099", c.name, false),
                         EFCreateError, "Cannot create file " + c.shown);
    }
    EXPECT_EQ(Output(), kOldCsv);
}

#ifndef _WIN32
// POSIX spellings: symbolic and hard links, /proc. The Windows ones are in
// win32_files_test.cpp.
TEST_F(ExportRunTest, RefusesToWriteOverTheInvoiceFileHoweverItIsNamed) {
    const std::string bytes = Named("Kowalski", 1, 1, 2000).Bytes();
    test::WriteFile(invoices_, bytes);
    ASSERT_EQ(::symlink(invoices_.c_str(), dir_.File("symlink").c_str()), 0);
    ASSERT_EQ(::link(invoices_.c_str(), dir_.File("hardlink").c_str()), 0);
    ::mkdir(dir_.File("sub").c_str(), 0755);
    const int held = ::open(invoices_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const std::string names[] = {invoices_,
                                 dir_.Path() + "/./FAKT2007.REK",
                                 dir_.File("sub/../FAKT2007.REK"),
                                 dir_.File("symlink"),
                                 dir_.File("hardlink"),
                                 "/proc/self/fd/" + std::to_string(held)};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW_MSG(ExportRun(invoices_, "01-01-1995", "31-12-2099", name, false),
                         EFCreateError, "Plik wynikowy nie może być plikiem faktur: " + name);
        EXPECT_EQ(test::ReadFile(invoices_), bytes);
    }
    ::close(held);
}

#endif

TEST_F(ExportRunTest, SortsCaseInsensitivelyOnTheWholeLineAndKeepsEqualLines) {
    std::vector<RecordBuilder> records{
        Named("\x9C"
              "ukasz",
              1, 1, 2000), // Łukasz
        Named("abcd", 1, 1, 2000),
        Named("ABC", 1, 1, 2000),
        Named("Lech", 1, 1, 2000),
        Named("abc", 1, 1, 2000),
        Named("Zenon", 1, 1, 2000),
        Named("Lech", 1, 1, 2000),
    };
    records[4].Text(155, "2");
    records[2].Text(155, "1");
    EXPECT_EQ(Export(records, "01-01-1995", "31-12-2099", true), eoDone);
    EXPECT_EQ(Output(), "ABC;1;;;;;;\r\nabc;2;;;;;;\r\nabcd;;;;;;;\r\nLech;;;;;;;\r\n"
                        "Lech;;;;;;;\r\n\xA3ukasz;;;;;;;\r\nZenon;;;;;;;\r\n");
}

} // namespace
} // namespace korvan
