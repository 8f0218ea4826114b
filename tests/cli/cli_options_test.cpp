// The command line's output options: what each combination writes, byte for
// byte, to a file, to standard output and to a pipe.

#include "cli_runner.h"
#include "platform/error_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace korvan {
namespace {

using test::CliResult;
using test::RunCli;
using test::TempDir;

const std::string kDone = "Koniec eksportu!\n";

// Invoices whose texts hold what plain ";"-terminated fields cannot carry:
// ";", a double quote, CR and LF, with Polish letters (Mazovia) and the bytes
// Windows-1250 leaves undefined.
class CliOptions : public ::testing::Test {
protected:
    // The first three records fall in the year that Args asks for and the one from 1990 does not,
    // so a full export counts 3 invoices. Their order in the file is the reverse of the sorted
    // order expected below.
    void SetUp() override {
        test::RecordBuilder quoted;
        // The literal is split because a hex escape runs on over hex digits: unsplit, \x92ad would
        // be one escape.
        quoted
            .Text(faktura::kNamePart1, "Zak\x92"
                                       "ad;Nowak")
            .Date(5, 3, 2007)
            .Text(faktura::kTextFields[0], "FV \"1\"/2007")
            .Row(1, "a\rb")
            .Row(2, "c\nd");
        test::RecordBuilder undefinedBytes;
        undefinedBytes.Text(faktura::kNamePart1, "\x9Cukasz")
            .Date(6, 3, 2007)
            .Row(1, "x\x81\x83\x88y");
        test::RecordBuilder plain;
        plain.Text(faktura::kNamePart1, "abc").Date(7, 3, 2007);
        test::RecordBuilder outOfRange;
        outOfRange.Text(faktura::kNamePart1, "stary").Date(1, 1, 1990);
        test::WriteFile(invoices_, test::Concat({quoted, undefinedBytes, plain, outOfRange}));
    }

    std::vector<std::string> Args(std::vector<std::string> options,
                                  const std::string& output) const {
        options.insert(options.end(), {invoices_, "01-01-2007", "31-12-2007", output});
        return options;
    }

    TempDir dir_;
    // Members are initialised in order of declaration, so dir_ must stand before the paths made
    // from it.
    std::string invoices_ = dir_.File("FAKT2007.REK");
    std::string csv_ = dir_.File("out.csv");
};

// The fixture's lines in Windows-1250, each with its CR LF.
const std::string kZaklad = "Zak\xB3"
                            "ad;Nowak;FV \"1\"/2007;;;;;;a\rb;c\nd;\r\n";
// A text holding ";", a double quote, CR or LF is put in quotes and its own quotes are doubled: FV
// "1"/2007 becomes "FV ""1""/2007". Empty fields stay bare.
const std::string kZakladQuoted = "\"Zak\xB3"
                                  "ad;Nowak\";\"FV \"\"1\"\"/2007\";;;;;;\"a\rb\";\"c\nd\";\r\n";
// Mazovia 9C has become A3, while 81, 83 and 88 pass unchanged. Seven fields come first and each
// row adds one, so the single row gives eight ";" here, and kAbc without rows has seven.
const std::string kLukasz = "\xA3ukasz;;;;;;;x\x81\x83\x88y;\r\n";
const std::string kAbc = "abc;;;;;;;\r\n";
const std::string kBom = "\xEF\xBB\xBF";

TEST_F(CliOptions, EveryCombinationWritesTheExpectedBytesToAFileAndToStandardOutput) {
    // The sorted order is not that of the bytes, which would put Z (5A) before a (61) and both
    // before Ł (A3).
    const struct {
        std::vector<std::string> options;
        std::string windows1250; // what is written, before any other encoding
        bool utf8;
        bool bom;
    } cases[] = {
        {{}, kZaklad + kLukasz + kAbc, false, false},
        {{"--encoding", "windows-1250"}, kZaklad + kLukasz + kAbc, false, false},
        {{"--sort"}, kAbc + kLukasz + kZaklad, false, false},
        {{"--quote"}, kZakladQuoted + kLukasz + kAbc, false, false},
        {{"--quote", "--sort"}, kAbc + kLukasz + kZakladQuoted, false, false},
        {{"--encoding", "utf-8"}, kZaklad + kLukasz + kAbc, true, false},
        {{"--sort", "--encoding=UTF-8"}, kAbc + kLukasz + kZaklad, true, false},
        {{"--bom", "--encoding", "utf-8"}, kZaklad + kLukasz + kAbc, true, true},
        {{"--encoding", "utf-8", "--bom", "--quote", "--sort"},
         kAbc + kLukasz + kZakladQuoted,
         true,
         true},
    };
    // The cases share out.csv, so one whose output is shorter than the last passes only if the old
    // file is replaced whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        // The mark is added after the conversion, since it is UTF-8 already and would otherwise be
        // encoded twice.
        const std::string expected =
            (c.bom ? kBom : "") +
            (c.utf8 ? test::SystemUtf8FromWindows1250(c.windows1250) : c.windows1250);

        const CliResult toFile = RunCli(dir_, Args(c.options, csv_));
        EXPECT_EQ(toFile.status, 0) << toFile.err;
        EXPECT_EQ(toFile.out, kDone);
        EXPECT_EQ(toFile.err, "W pliku " + csv_ + ": 3 faktury.\n");
        EXPECT_EQ(test::ReadFile(csv_), expected);

        // Standard output must hold the CSV alone, so both messages are expected on the error
        // stream instead.
        const CliResult toStandardOutput = RunCli(dir_, Args(c.options, "-"));
        EXPECT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
        EXPECT_EQ(toStandardOutput.out, expected);
        EXPECT_EQ(toStandardOutput.err, kDone + "Na standardowym wyjściu: 3 faktury.\n");
    }
}

// A workbook is a zip archive ("PK"); its contents are read back elsewhere
// (workbook_test.sh). --format wins over the name.
TEST_F(CliOptions, TheFormatIsTheNamesExtensionOrWhatFormatSays) {
    // Case is ignored in the extension and the last one counts: out.xlsx.csv is a CSV.
    const struct {
        std::vector<std::string> options;
        std::string name;
        bool workbook;
    } cases[] = {
        {{}, "out.xlsx", true},
        {{}, "OUT.XLSX", true},
        {{}, "out.xls", false},
        {{}, "out.xlsx.csv", false},
        {{"--format", "xlsx"}, "out.csv", true},
        {{"--format=CSV"}, "out.xlsx", false},
        {{"--format", "csv", "--quote"}, "out.xlsx", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + ::testing::PrintToString(c.options));
        const std::string output = dir_.File(c.name);
        const CliResult result = RunCli(dir_, Args(c.options, output));
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "W pliku " + output + ": 3 faktury.\n");
        EXPECT_EQ(test::ReadFile(output).starts_with("PK"), c.workbook);
    }
    const CliResult toStandardOutput = RunCli(dir_, Args({"--format", "xlsx"}, "-"));
    EXPECT_EQ(toStandardOutput.status, 0) << toStandardOutput.err;
    EXPECT_EQ(toStandardOutput.out.substr(0, 2), "PK");
    EXPECT_EQ(toStandardOutput.err, kDone + "Na standardowym wyjściu: 3 faktury.\n");
}

TEST_F(CliOptions, UndefinedBytesBecomeTheControlsOfTheSameNumber) {
    // Byte 81 becomes U+0081, which is C2 81 in UTF-8. The bytes are spelled out, so this check
    // does not rest on the conversion helper used for the table above.
    const CliResult result = RunCli(dir_, Args({"--encoding", "utf-8"}, "-"));
    EXPECT_NE(result.out.find("x\xC2\x81\xC2\x83\xC2\x88y;"), std::string::npos) << result.out;
}

TEST_F(CliOptions, QuietDropsTheClosingMessageOnly) {
    const CliResult toFile = RunCli(dir_, Args({"--quiet"}, csv_));
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out + toFile.err, "");
    EXPECT_EQ(test::ReadFile(csv_), kZaklad + kLukasz + kAbc);
    const CliResult toStandardOutput = RunCli(dir_, Args({"--quiet", "--sort"}, "-"));
    EXPECT_EQ(toStandardOutput.status, 0);
    EXPECT_EQ(toStandardOutput.out, kAbc + kLukasz + kZaklad);
    EXPECT_EQ(toStandardOutput.err, "");
}

TEST_F(CliOptions, AFileNamedLikeAnOptionIsGivenAfterTwoDashes) {
    // A relative name, so that it starts with the dashes.
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back right after the run,
    // before later tests can be affected.
    std::filesystem::current_path(test::Path(dir_.Path()));
    const CliResult result =
        RunCli(dir_, {"--sort", "--", invoices_, "01-01-2007", "31-12-2007", "--sort"});
    std::filesystem::current_path(workingFolder);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(test::ReadFile(dir_.File("--sort")), kAbc + kLukasz + kZaklad);
}

TEST_F(CliOptions, StandardOutputLeadingToTheInvoiceFileIsRefused) {
    // The status alone would not show that the file had been emptied before the refusal, so its
    // bytes are compared.
    const std::string before = test::ReadFile(invoices_);
    const CliResult result = RunCli(dir_, Args({}, "-"), invoices_, true);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Plik wynikowy nie może być plikiem faktur: standardowe wyjście.\n");
    EXPECT_EQ(test::ReadFile(invoices_), before);
}

#ifndef _WIN32
using test::StartCli;
using test::WaitForCli;

// POSIX only: named pipes, and a reader that goes away.
// Reads the pipe until the writer closes it.
std::string ReadAll(int fd) {
    std::string all;
    char buffer[65536];
    for (;;) {
        // The descriptor is nonblocking, so reading an empty pipe would fail at once while the
        // writer is still busy. After ten seconds without data the loop gives up and returns what
        // has come.
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 10000) != 1) {
            break;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        all.append(buffer, static_cast<std::size_t>(got));
    }
    return all;
}

class CliPipe : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteDenseInvoiceFile(invoices_, 300);
        ASSERT_EQ(::mkfifo(pipe_.c_str(), 0644), 0);
        // Nonblocking, the open succeeds before there is a writer; otherwise it would wait here
        // for a program not yet started. O_CLOEXEC keeps the read end out of that program: holding
        // it, the program would itself count as a reader and get no EPIPE when the test closes its
        // end.
        reader_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader_, 0);
    }
    void TearDown() override {
        // GoogleTest calls this after a failed SetUp too, when the pipe may not be open; -1 also
        // marks a reader the test has closed.
        if (reader_ >= 0) {
            ::close(reader_);
        }
    }

    std::vector<std::string> Args(std::vector<std::string> options) const {
        options.insert(options.end(), {invoices_, "01-01-1995", "31-12-2099", "-"});
        return options;
    }

    TempDir dir_;
    std::string invoices_ = dir_.File("FAKT.REK");
    std::string pipe_ = dir_.File("pipe");
    int reader_ = -1;
};

TEST_F(CliPipe, TheCsvFlowsThroughAPipeAsItWouldIntoAFile) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--sort", "--quote"}}) {
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> toFile = Args(options);
        toFile.back() = dir_.File("out.csv");
        ASSERT_EQ(RunCli(dir_, toFile).status, 0);
        const pid_t pid = StartCli(dir_, Args(options), pipe_, O_WRONLY);
        // Read before waiting: the output is larger than the pipe, so a program nobody reads from
        // would block in its write and never end.
        const std::string piped = ReadAll(reader_);
        const CliResult result = WaitForCli(dir_, pid);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, kDone + "Na standardowym wyjściu: 300 faktur.\n");
        EXPECT_GT(piped.size(), std::size_t{256} << 10); // several pipes full
        EXPECT_EQ(piped, test::ReadFile(dir_.File("out.csv")));
    }
}

TEST_F(CliPipe, AReaderThatGoesEndsTheRunWithAWriteErrorNotASignal) {
    const pid_t pid = StartCli(dir_, Args({}), pipe_, O_WRONLY);
    pollfd ready{reader_, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    // The whole output is far larger than a pipe holds, so after these few bytes the program still
    // has writes to make, and they meet a pipe without a reader.
    char some[512];
    EXPECT_GT(::read(reader_, some, sizeof some), 0);
    ::close(reader_);
    // Keeps TearDown from closing the same number a second time.
    reader_ = -1;
    const CliResult result = WaitForCli(dir_, pid);
    // The default action of SIGPIPE would have ended the program before it could report EPIPE and
    // exit with 1.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Stream write error.\n" + os::SystemErrorText(EPIPE) + "\n");
}

#endif

} // namespace
} // namespace korvan
