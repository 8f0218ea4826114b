// Runs korvan2csv-cli as a user or a script would and checks what it leaves.

#include "cli_runner.h"
#include "platform/error_text.h"
#include "synthetic_invoices.h"
#include "test_support.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace korvan {
namespace {

using test::CliResult;
using test::RunCli;
using test::TempDir;

#ifdef _WIN32
const std::string kMissingFolderReason = os::SystemErrorText(3); // ERROR_PATH_NOT_FOUND
#else
const std::string kMissingFolderReason = os::SystemErrorText(ENOENT);
#endif

TEST(Cli, ExitStatusAndMessagesForEveryOutcome) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT2007.REK");
    const std::string csv = dir.File("out.csv");
    test::RecordBuilder record;
    record.Text(32, "Nowak").Date(5, 3, 2007);
    test::WriteFile(invoices, record.Bytes());

    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"done",
         {invoices, "01-01-1995", "31-12-2007", csv},
         0,
         "Koniec eksportu!\n",
         "W pliku " + csv + ": 1 faktura.\n"},
        {"done, sorted",
         {"--sort", invoices, "01-01-1995", "31-12-2007", csv},
         0,
         "Koniec eksportu!\n",
         "W pliku " + csv + ": 1 faktura.\n"},
        {"done, sort last",
         {invoices, "01-01-1995", "31-12-2007", csv, "--sort"},
         0,
         "Koniec eksportu!\n",
         "W pliku " + csv + ": 1 faktura.\n"},
        {"bad range",
         {invoices, "01-01-1995", "  -  -    ", csv},
         2,
         "",
         "Niewłaściwy zakres dat!\n"},
        {"no such day as the start",
         {invoices, "31-02-2007", "31-12-2007", csv},
         2,
         "",
         "Niewłaściwy zakres dat!\n"},
        {"no such day as the end",
         {invoices, "01-01-1995", "31-04-2007", csv},
         2,
         "",
         "Niewłaściwy zakres dat!\n"},
        {"start after the end",
         {invoices, "31-12-2007", "01-01-2007", csv},
         2,
         "",
         "Niewłaściwy zakres dat!\n"},
        {"missing invoices",
         {dir.File("nic.rek"), "01-01-1995", "31-12-2007", csv},
         3,
         "",
         "Taki plik faktur nie istnieje\n" + dir.File("nic.rek") + "\n"},
        {"output cannot be created",
         {invoices, "01-01-1995", "31-12-2007", dir.File("x/y.csv")},
         1,
         "",
         "Cannot create file " + dir.File("x/y.csv") + ".\n" + kMissingFolderReason + "\n"},
        {"no output name",
         {invoices, "01-01-1995", "31-12-2007", ""},
         1,
         "",
         "Cannot create file \nNie podano nazwy pliku wynikowego.\n"},
        {"output is the invoice file",
         {invoices, "01-01-1995", "31-12-2007", invoices},
         1,
         "",
         "Plik wynikowy nie może być plikiem faktur: " + invoices + ".\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliResult result = RunCli(dir, c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    EXPECT_EQ(test::ReadFile(csv), "Nowak;;;;;;;\r\n");
    EXPECT_EQ(test::ReadFile(invoices), record.Bytes());
}

TEST(Cli, HelpVersionAndWrongUsage) {
    TempDir dir;
    const CliResult help = RunCli(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Użycie: korvan2csv-cli [OPCJE] PLIK_FAKTUR", 0), 0U) << help.out;
    EXPECT_EQ(help.err, "");
    const CliResult version = RunCli(dir, {"--quote", "--version", "a"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "korvan2csv-cli " KORVAN_VERSION "\n");

    const struct {
        std::vector<std::string> args;
        std::string reason;
    } wrong[] = {
        {{}, "oczekiwano 4 argumentów (PLIK_FAKTUR DATA_OD DATA_DO PLIK_CSV), podano 0"},
        {{"a", "b", "c"},
         "oczekiwano 4 argumentów (PLIK_FAKTUR DATA_OD DATA_DO PLIK_CSV), podano 3"},
        {{"a", "b", "c", "d", "e"},
         "oczekiwano 4 argumentów (PLIK_FAKTUR DATA_OD DATA_DO PLIK_CSV), podano 5"},
        {{"a", "--sort", "b", "c", "d"}, "opcja --sort musi stać przed PLIK_FAKTUR"},
        {{"a", "b", "c", "d", "--quote"}, "opcja --quote musi stać przed PLIK_FAKTUR"},
        {{"--sorted", "a", "b", "c", "d"}, "nieznana opcja --sorted"},
        {{"-s", "a", "b", "c", "d"}, "nieznana opcja -s"},
        {{"--quote=yes", "a", "b", "c", "d"}, "opcja --quote nie przyjmuje wartości"},
        {{"--bom", "a", "b", "c", "d"}, "--bom wymaga --encoding utf-8"},
        {{"--bom", "--encoding", "windows-1250", "a", "b", "c", "d"},
         "--bom wymaga --encoding utf-8"},
        {{"--encoding", "latin2", "a", "b", "c", "d"},
         "nieznane kodowanie \"latin2\" (dozwolone: windows-1250, utf-8)"},
        {{"--encoding"}, "brak wartości opcji --encoding"},
        {{"--format", "ods", "a", "b", "c", "d"}, "nieznany format \"ods\" (dozwolone: csv, xlsx)"},
        {{"--format"}, "brak wartości opcji --format"},
        {{"--quote", "a", "b", "c", "d.xlsx"},
         "--encoding, --bom i --quote dotyczą tylko pliku CSV, nie skoroszytu XLSX"},
        {{"--format=xlsx", "--encoding", "utf-8", "a", "b", "c", "-"},
         "--encoding, --bom i --quote dotyczą tylko pliku CSV, nie skoroszytu XLSX"},
        {{"--", "a", "b", "c", "d", "--sort"},
         "oczekiwano 4 argumentów (PLIK_FAKTUR DATA_OD DATA_DO PLIK_CSV), podano 5"},
    };
    for (const auto& c : wrong) {
        SCOPED_TRACE(c.reason);
        const CliResult result = RunCli(dir, c.args);
        EXPECT_EQ(result.status, 64);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "korvan2csv-cli: " + c.reason + "\n\n" + help.out);
    }
}

// On Windows the names travel as UTF-16 whatever the ANSI code page, which
// holds no "ż" or "ł" in Western Europe.
TEST(Cli, NamesWithPolishLettersReachTheFilesAndTheMessages) {
    TempDir dir;
    const std::string invoices = dir.File("Faktury żółć ĄĘŁ.rek");
    const std::string csv = dir.File("wynik łódź.csv");
    test::RecordBuilder record;
    record.Text(faktura::kNamePart1, "Nowak").Date(5, 3, 2007);
    test::WriteFile(invoices, record.Bytes());
    const CliResult done = RunCli(dir, {invoices, "01-01-2007", "31-12-2007", csv});
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_EQ(test::ReadFile(csv), "Nowak;;;;;;;\r\n");
    const std::string missing = dir.File("brak źródła.rek");
    const CliResult notFound = RunCli(dir, {missing, "01-01-2007", "31-12-2007", csv});
    EXPECT_EQ(notFound.status, 3);
    EXPECT_EQ(notFound.err, "Taki plik faktur nie istnieje\n" + missing + "\n");
}

TEST(Cli, TurnsRandomRecordsIntoTheExpectedCsv) {
    TempDir dir;
    const std::string invoices = dir.File("random.rek");
    const std::string csv = dir.File("random.csv");
    const std::int64_t from = synthetic::DayNumber(2000, 1, 1);
    const std::int64_t to = synthetic::DayNumber(2005, 6, 30);
    for (const std::uint32_t seed : {1U, 2U, 3U}) {
        SCOPED_TRACE(seed);
        synthetic::InvoiceGenerator generator(seed);
        std::string records;
        std::string expected;
        for (int i = 0; i < 300; ++i) {
            const synthetic::Invoice invoice = generator.Next();
            records.append(reinterpret_cast<const char*>(invoice.record.bytes.data()),
                           invoice.record.bytes.size());
            if (invoice.dayNumber == 0 || (from <= invoice.dayNumber && invoice.dayNumber <= to)) {
                expected += invoice.expectedLine + "\r\n";
            }
        }
        test::WriteFile(invoices, records + "trailing piece");
        const CliResult result = RunCli(dir, {invoices, "01-01-2000", "30-06-2005", csv});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(test::ReadFile(csv), expected);
    }
}

#ifndef _WIN32
using test::StartCli;
using test::WaitForCli;

// In a child of RunInChild, set up as a test needs: the program in its place,
// its standard error into errorsFile where one is named. Returns only where
// the program cannot be started.
int ExecCli(const std::vector<std::string>& args, const std::string& errorsFile = "") {
    if (!errorsFile.empty()) {
        ::dup2(::open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644),
               STDERR_FILENO);
    }
    std::vector<char*> argv{const_cast<char*>(KORVAN_CLI_PATH)};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(KORVAN_CLI_PATH, argv.data());
    return 127;
}

// POSIX only: Windows has neither file-size limits nor signals for a closed pipe.
// Both would end the program by a signal, without a word and leaving files behind.
// The workbook's library writes its temporary files first (the limit holds
// for them too), and passes over failed writes: the run must still fail.
TEST(Cli, AFileSizeLimitIsAWriteErrorThatKeepsTheOldCsv) {
    for (const std::string output : {"out.csv", "out.xlsx"}) {
        SCOPED_TRACE(output);
        TempDir dir;
        const std::string invoices = dir.File("FAKT.REK");
        const std::string csv = dir.File(output);
        test::WriteDenseInvoiceFile(invoices, 300);
        test::WriteFile(csv, "old;\r\n");
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        const rlimit limited{64 * 1024, old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limited); // inherited by the program only
        const pid_t pid = StartCli(dir, {invoices, "01-01-1995", "31-12-2099", csv});
        ::setrlimit(RLIMIT_FSIZE, &old);
        const CliResult result = WaitForCli(dir, pid);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Stream write error.\n" + os::SystemErrorText(EFBIG) + "\n");
        EXPECT_EQ(test::ReadFile(csv), "old;\r\n");
        auto entries = test::FolderEntries(dir.Path());
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"FAKT.REK", output}));
    }
}

// The workbook is made in the temporary folder: one that cannot take it fails
// the run in words, before the old file is touched.
TEST(Cli, AWorkbookWithoutATemporaryFolderIsAWriteErrorThatKeepsTheOldFile) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    const std::string workbook = dir.File("out.xlsx");
    test::WriteDenseInvoiceFile(invoices, 3);
    test::WriteFile(workbook, "old");
    ::setenv("TMPDIR", dir.File("missing").c_str(), 1);
    const pid_t pid = StartCli(dir, {invoices, "01-01-1995", "31-12-2099", workbook});
    ::unsetenv("TMPDIR");
    const CliResult result = WaitForCli(dir, pid);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Stream write error.\nnie można utworzyć pliku w folderze tymczasowym: " +
                              os::SystemErrorText(ENOENT) + "\n");
    EXPECT_EQ(test::ReadFile(workbook), "old");
}

// A stream the caller closed must not be taken by a file the run opens: the
// CSV on a closed standard output is a write error, and no message lands in a
// file.
TEST(Cli, ClosedStandardStreamsTakeNoFileTheRunOpens) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    const std::string csv = dir.File("out.csv");
    const std::string errors = dir.File("errors.txt");
    test::RecordBuilder record;
    record.Text(faktura::kNamePart1, "Nowak").Date(5, 3, 2007);
    test::WriteFile(invoices, record.Bytes());
    const auto run = [&](const std::string& output, bool closeErrors) {
        return test::RunInChild([&] {
            const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(errorFile, STDERR_FILENO);
            ::close(errorFile);
            ::close(STDOUT_FILENO);
            if (closeErrors) {
                ::close(STDERR_FILENO);
            }
            ::execl(KORVAN_CLI_PATH, KORVAN_CLI_PATH, invoices.c_str(), "01-01-2007", "31-12-2007",
                    output.c_str(), static_cast<char*>(nullptr));
            return 127;
        });
    };
    EXPECT_EQ(run("-", false), 1);
    EXPECT_EQ(test::ReadFile(errors), "Stream write error.\n" + os::SystemErrorText(EBADF) + "\n");
    // The CSV is written; the closing message has nowhere to go, which is a
    // write error, as in coreutils.
    EXPECT_EQ(run(csv, true), 1);
    EXPECT_EQ(test::ReadFile(csv), "Nowak;;;;;;;\r\n");
    EXPECT_EQ(test::ReadFile(invoices), record.Bytes());
}

// "-" as the invoice file reads standard input to its end, as from a pipe.
TEST(Cli, DashReadsTheInvoicesFromStandardInput) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    test::WriteDenseInvoiceFile(invoices, 300);
    const CliResult fromFile =
        RunCli(dir, {invoices, "01-01-1995", "31-12-2099", dir.File("file.csv")});
    ASSERT_EQ(fromFile.status, 0);

    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const int savedInput = ::dup(STDIN_FILENO);
    ::dup2(ends[0], STDIN_FILENO); // inherited by the program only
    const pid_t pid = StartCli(dir, {"-", "01-01-1995", "31-12-2099", dir.File("stdin.csv")});
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    ::close(ends[0]);
    const std::string bytes = test::ReadFile(invoices);
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t written = ::write(ends[1], rest.data(), rest.size());
        ASSERT_GT(written, 0);
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    ::close(ends[1]);
    const CliResult result = WaitForCli(dir, pid);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(test::ReadFile(dir.File("stdin.csv")), test::ReadFile(dir.File("file.csv")));
}

// "-" reads the descriptor the shell gave, from where it stands, as cat does:
// a file read past its start gives the records after that point, a named pipe
// whose writer has finished gives what waits in it, a socket is read like a
// pipe, and another user's pipe is as readable as it was to the shell.
TEST(Cli, DashReadsStandardInputAsTheShellGaveIt) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    test::WriteDenseInvoiceFile(invoices, 10); // 46 KB: fits in a pipe or socket buffer
    const std::string bytes = test::ReadFile(invoices);
    const std::string open = dir.File("open");
    ::mkdir(open.c_str(), 0777);
    ::chmod(open.c_str(), 0777);

    enum class Input { FileReadPastThreeRecords, FinishedNamedPipe, Socket, OtherUsersPipe };
    const struct {
        const char* what;
        Input input;
        std::size_t skipped; // records already read by someone else
    } cases[] = {
        {"file read past its start", Input::FileReadPastThreeRecords, 3},
        {"named pipe whose writer has finished", Input::FinishedNamedPipe, 0},
        {"socket", Input::Socket, 0},
        {"another user's pipe", Input::OtherUsersPipe, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.input == Input::OtherUsersPipe && ::geteuid() != 0) {
            continue; // needs another user to run as
        }
        const std::string rest = dir.File("rest.rek");
        test::WriteFile(rest, bytes.substr(c.skipped * 4642));
        ASSERT_EQ(RunCli(dir, {rest, "01-01-1995", "31-12-2099", dir.File("expected.csv")}).status,
                  0);

        int input = -1;
        int ends[2] = {-1, -1};
        switch (c.input) {
        case Input::FileReadPastThreeRecords: {
            input = ::open(invoices.c_str(), O_RDONLY | O_CLOEXEC);
            std::string skipped(c.skipped * 4642, '\0');
            ASSERT_EQ(::read(input, skipped.data(), skipped.size()),
                      static_cast<ssize_t>(skipped.size()));
            break;
        }
        case Input::FinishedNamedPipe: {
            const std::string fifo = dir.File("fifo");
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            input = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_EQ(::write(writer, bytes.data(), bytes.size()),
                      static_cast<ssize_t>(bytes.size()));
            ::close(writer);
            ::fcntl(input, F_SETFL, O_RDONLY);
            break;
        }
        case Input::Socket:
            ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
            ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()),
                      static_cast<ssize_t>(bytes.size()));
            ::close(ends[1]);
            input = ends[0];
            break;
        case Input::OtherUsersPipe:
            ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
            ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()),
                      static_cast<ssize_t>(bytes.size()));
            ::close(ends[1]);
            input = ends[0];
            break;
        }
        ASSERT_GE(input, 0);
        const std::string csv = open + "/stdin.csv";
        ::unlink(csv.c_str());
        const int status = test::RunInChild(
            [&] {
                ::dup2(input, STDIN_FILENO);
                // A run that waits for ever ends here instead.
                ::alarm(20);
                return ExecCli({"--quiet", "-", "01-01-1995", "31-12-2099", csv});
            },
            c.input == Input::OtherUsersPipe);
        ::close(input);
        EXPECT_EQ(status, 0);
        const std::string written = test::Exists(csv) ? test::ReadFile(csv) : "";
        const std::string expected = test::ReadFile(dir.File("expected.csv"));
        // Whole CSVs would flood the log: their sizes tell enough.
        EXPECT_TRUE(written == expected)
            << written.size() << " bytes written, " << expected.size() << " expected";
    }
}

// A link of procfs names an open file or folder, which its text may not name
// any more: the kernel follows it, never the text. The process's own
// descriptors are written where they stand (">>" appends), another process's
// file is written in place, a deleted file gets the CSV and no file of the
// link's text is made, and the closing message never lands in the CSV on
// standard output.
TEST(Cli, LinksOfProcfsLeadWhereTheKernelLeads) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    test::WriteDenseInvoiceFile(invoices, 5);
    ASSERT_EQ(RunCli(dir, {invoices, "01-01-1995", "31-12-2099", dir.File("new.csv")}).status, 0);
    const std::string csv = test::ReadFile(dir.File("new.csv"));
    const std::string old = "old;\r\n";
    const std::string output = dir.File("out.csv");
    const std::string errors = dir.File("errors.txt");
    // The test process holds the file open, as another program would.
    const std::string othersLink = "/proc/" + std::to_string(::getpid()) + "/fd/";

    const struct {
        const char* name; // the CSV's name; N stands for the descriptor held on out.csv
        bool outputIsStandardOutput;
        bool deleted; // out.csv deleted before the run, still open
        std::string expected;
    } cases[] = {
        {"/dev/stdout", true, false, old + csv},
        {"/dev/fd/1", true, false, old + csv},
        {"/proc/self/fd/1", true, false, old + csv},
        {"/proc/thread-self/fd/1", true, false, old + csv},
        {"/proc/thread-self/fd/N", false, true, old + csv},
        {"others", false, false, csv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(output, old);
        const int held = ::open(output.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(held, 0);
        struct stat before {};
        ::fstat(held, &before);
        if (c.deleted) {
            ::unlink(output.c_str());
        }
        std::string name = c.name;
        if (name == "others") {
            name = othersLink + std::to_string(held);
        } else if (name.ends_with("/N")) {
            name = name.substr(0, name.size() - 1) + "7";
        }
        const int status = test::RunInChild([&] {
            ::dup2(held, 7);
            const int standardOutput =
                c.outputIsStandardOutput ? held : ::open("/dev/null", O_WRONLY);
            ::dup2(standardOutput, STDOUT_FILENO);
            return ExecCli({invoices, "01-01-1995", "31-12-2099", name}, errors);
        });
        EXPECT_EQ(status, 0) << test::ReadFile(errors);
        struct stat after {};
        ::fstat(held, &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        std::string written(static_cast<std::size_t>(after.st_size), '\0');
        const int reader = ::open(("/proc/self/fd/" + std::to_string(held)).c_str(), O_RDONLY);
        ASSERT_GE(reader, 0);
        ASSERT_EQ(::read(reader, written.data(), written.size()),
                  static_cast<ssize_t>(written.size()));
        ::close(reader);
        ::close(held);
        EXPECT_TRUE(written == c.expected)
            << written.size() << " bytes written, " << c.expected.size() << " expected";
        EXPECT_TRUE(test::ReadFile(errors).starts_with("Koniec eksportu!\n") ||
                    !c.outputIsStandardOutput)
            << test::ReadFile(errors);
        EXPECT_EQ(test::FolderEntries(dir.Path()).size(), c.deleted ? 3U : 4U);
        ::unlink(output.c_str());
    }
}

// A folder descriptor on a file system unmounted lazily leads to that file
// system; the link's text names a folder on another one.
TEST(Cli, AFolderDescriptorLeadsToItsOwnFileSystem) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a file system needs root";
    }
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    test::WriteDenseInvoiceFile(invoices, 5);
    ASSERT_EQ(RunCli(dir, {invoices, "01-01-1995", "31-12-2099", dir.File("new.csv")}).status, 0);
    const std::string mounted = dir.File("mnt");
    ::mkdir(mounted.c_str(), 0755);
    if (::mount("korvan-test", mounted.c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "no tmpfs can be mounted here";
    }
    const int folder = ::open(mounted.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::umount2(mounted.c_str(), MNT_DETACH);
    ASSERT_GE(folder, 0);
    const int status = test::RunInChild([&] {
        ::dup2(folder, 3);
        ::fcntl(3, F_SETFD, 0); // dup2 leaves the flag where folder is 3 already
        return ExecCli({"--quiet", invoices, "01-01-1995", "31-12-2099", "/proc/self/fd/3/x.csv"});
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(test::Exists(mounted + "/x.csv"));
    const int written = ::openat(folder, "x.csv", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(written, 0);
    std::string bytes(1 << 16, '\0');
    bytes.resize(static_cast<std::size_t>(::read(written, bytes.data(), bytes.size())));
    ::close(written);
    ::close(folder);
    EXPECT_TRUE(bytes == test::ReadFile(dir.File("new.csv")));
}

// A named pipe as the CSV has nothing to lose: its reader gets the lines as
// they come, before the input has ended, and nothing piles up in memory.
TEST(Cli, ANamedPipeGetsTheLinesAsTheyCome) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    test::WriteDenseInvoiceFile(invoices, 1000); // about 1 MB of lines: several flushes
    const std::string bytes = test::ReadFile(invoices);
    const std::string fifo = dir.File("out.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    int input[2] = {-1, -1};
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const int savedInput = ::dup(STDIN_FILENO);
    ::dup2(input[0], STDIN_FILENO); // inherited by the program only
    const pid_t pid = StartCli(dir, {"--quiet", "-", "01-01-1995", "31-12-2099", fifo});
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    ::close(input[0]);
    std::atomic<bool> mayEnd = false;
    std::thread writer([&] {
        std::string_view rest = bytes;
        while (!rest.empty()) {
            const ssize_t written = ::write(input[1], rest.data(), rest.size());
            if (written <= 0) {
                break;
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        while (!mayEnd) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(input[1]);
    });
    pollfd ready{reader, POLLIN, 0};
    const bool linesBeforeTheEnd = ::poll(&ready, 1, 20000) == 1;
    mayEnd = true;
    ::fcntl(reader, F_SETFL, O_RDONLY);
    std::string csv;
    char chunk[65536];
    for (ssize_t got; (got = ::read(reader, chunk, sizeof chunk)) > 0;) {
        csv.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(reader);
    writer.join();
    const CliResult result = WaitForCli(dir, pid);
    EXPECT_TRUE(linesBeforeTheEnd);
    EXPECT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(RunCli(dir, {invoices, "01-01-1995", "31-12-2099", dir.File("file.csv")}).status, 0);
    EXPECT_TRUE(csv == test::ReadFile(dir.File("file.csv"))) << csv.size() << " bytes read";
}

// What goes to standard output and cannot be written there fails the run, as
// in coreutils: the help, the version and the closing message on a full disk.
TEST(Cli, AMessageStandardOutputCannotTakeIsAWriteError) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    test::WriteFile(invoices, test::RecordBuilder().Bytes());
    const std::vector<std::vector<std::string>> cases = {
        {"--help"},
        {"--version"},
        {invoices, "01-01-1995", "31-12-2099", dir.File("out.csv")},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.front());
        const CliResult result = RunCli(dir, args, "/dev/full");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Stream write error.\n" + os::SystemErrorText(ENOSPC) + "\n");
    }
}

// Short of memory, a sorted run fails as that: the collation is loaded before
// the lines are held, so a lack of room for it shows only where the run has
// not read anything yet. With the limit raised step by step, the outcomes go
// from the library that cannot load, through "Out of memory.", to done, and
// never back.
TEST(Cli, ASortedRunShortOfMemorySaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtime does not run under a limit of address space";
#else
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    test::WriteDenseInvoiceFile(invoices, 40000); // about 45 MB of lines held for the sort
    enum Outcome { kNoLibrary, kOutOfMemory, kDone };
    std::vector<Outcome> outcomes;
    std::string seen;
    for (rlim_t megabytes = 24; megabytes <= 200; megabytes += 8) {
        const std::string errors = dir.File("errors.txt");
        const int status = test::RunInChild([&] {
            const rlimit limit{megabytes << 20, megabytes << 20};
            ::setrlimit(RLIMIT_AS, &limit);
            return ExecCli(
                {"--sort", "--quiet", invoices, "01-01-1995", "31-12-2099", dir.File("out.csv")},
                errors);
        });
        const std::string said = test::ReadFile(errors);
        seen += std::to_string(megabytes) + " MB: " + std::to_string(status) + " " + said;
        if (status == 0) {
            outcomes.push_back(kDone);
        } else if (said.starts_with("Out of memory.")) {
            outcomes.push_back(kOutOfMemory);
        } else if (said.find("ICU") != std::string::npos) {
            outcomes.push_back(kNoLibrary);
        } else {
            ADD_FAILURE() << "unexpected at " << megabytes << " MB: " << status << " " << said;
        }
    }
    EXPECT_TRUE(std::is_sorted(outcomes.begin(), outcomes.end())) << seen;
    EXPECT_EQ(outcomes.back(), kDone) << seen;
    EXPECT_NE(std::find(outcomes.begin(), outcomes.end(), kOutOfMemory), outcomes.end()) << seen;
#endif
}

// The folder is flushed once the CSV is in its place, so that a power cut
// cannot bring the old one back, and only then: a file written in place or a
// pipe has no new name to keep. A folder that cannot be flushed is a write
// error.
TEST(Cli, TheFolderIsFlushedAfterTheReplacement) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' runtime must come first, before a preloaded library";
#else
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    test::WriteDenseInvoiceFile(invoices, 3);
    const std::string log = dir.File("flushes.log");
    const std::string errors = dir.File("errors.txt");
    const std::string fifo = dir.File("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string csv;
        bool fails;
        int flushes;
        int status;
    } cases[] = {
        {"an old CSV replaced", dir.File("old.csv"), false, 1, 0},
        {"a new CSV", dir.File("new.csv"), false, 1, 0},
        {"a named pipe", fifo, false, 0, 0},
        {"a folder that cannot be flushed", dir.File("old.csv"), true, 1, 1},
    };
    test::WriteFile(dir.File("old.csv"), "old;\r\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(log.c_str());
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int status = test::RunInChild([&] {
            ::setenv("LD_PRELOAD", KORVAN_FSYNC_SPY_PATH, 1);
            ::setenv("KORVAN_FSYNC_LOG", log.c_str(), 1);
            if (c.fails) {
                ::setenv("KORVAN_FSYNC_FOLDER_FAILS", "1", 1);
            }
            return ExecCli({"--quiet", invoices, "01-01-1995", "31-12-2099", c.csv}, errors);
        });
        ::close(reader);
        const std::string flushes = test::Exists(log) ? test::ReadFile(log) : "";
        EXPECT_EQ(std::count(flushes.begin(), flushes.end(), '\n'), c.flushes);
        EXPECT_EQ(status, c.status) << test::ReadFile(errors);
        if (c.fails) {
            EXPECT_EQ(test::ReadFile(errors),
                      "Stream write error.\n" + os::SystemErrorText(EIO) + "\n");
        }
    }
#endif
}

TEST(Cli, APipeWhoseReaderHasGoneIsAWriteError) {
    TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    const std::string pipe = dir.File("pipe.csv");
    test::WriteDenseInvoiceFile(invoices, 300);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const pid_t pid = StartCli(dir, {invoices, "01-01-1995", "31-12-2099", pipe});
    // The CSV is far larger than the pipe holds: the program is still writing
    // when the reader goes.
    pollfd ready{reader, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 10000), 1);
    char some[512];
    EXPECT_GT(::read(reader, some, sizeof some), 0);
    ::close(reader);
    const CliResult result = WaitForCli(dir, pid);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Stream write error.\n" + os::SystemErrorText(EPIPE) + "\n");
}

#endif

} // namespace
} // namespace korvan
