// The Windows file layer as users meet it: files other programs hold, Polish
// letters in names, the invoice file under other spellings, Windows' own
// error codes.

#include "date_text.h"
#include "errors.h"
#include "export_run.h"
#include "invoice_file.h"
#include "platform/error_text.h"
#include "platform/file_replacement.h"
#include "platform/scratch_file.h"
#include "platform/standard_output.h"
#include "polish_charsets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace korvan {
namespace {

using test::RecordBuilder;
using test::TempDir;

// Runs whole exports, and some of the parts beneath them, against real Windows files, pipes and
// processes. The fixture gives a test its own folder with an invoice file of one record; the test
// then puts an obstacle in the way, such as a held file, a hard link or a read-only flag, and
// calls ExportRun. Most checks come in pairs: the exception or result, and then the state of the
// folder, where the old CSV and the invoice file must be whole and no temporary file may be left.
const std::string kOldCsv = "earlier;export;\r\n";

// The wide Windows calls need UTF-16. A c_str() taken from the result is good until the end of the
// full expression, so it can stand straight in a call but must not be kept.
std::wstring Wide(const std::string& utf8) {
    return test::Path(utf8).wstring();
}

// Another program holding a file, ended with the test.
class Holder {
public:
    // Starts the helper program with the file, the sharing it grants to others and the name of a
    // marker file. The constructor reports no failure itself: a test has to assert that the marker
    // exists before it relies on the file being held.
    Holder(const std::string& file, const std::string& sharing, const std::string& ready) {
        std::wstring commandLine = L"\"" + Wide(KORVAN_HOLD_FILE_PATH) + L"\" \"" + Wide(file) +
                                   L"\" " + Wide(sharing) + L" \"" + Wide(ready) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Wine now and then fails a start while other programs start beside it.
        for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
            if (attempt > 0) {
                ::Sleep(200);
            }
            // The command line is passed as writable data because CreateProcessW may change it in
            // place. At most five starts are tried, 200 ms apart.
            started_ = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process_) != 0;
        }
        // The marker's appearance is the sign that the helper is ready; going on without it would
        // race the helper to the file. The wait ends after 500 rounds of 20 ms, about ten seconds.
        for (int i = 0; started_ && i < 500 && !test::Exists(ready); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // TerminateProcess returns before the process is gone, so the wait is what makes sure that its
    // handles are closed and the file is free again when the test goes on.
    ~Holder() {
        if (started_) {
            ::TerminateProcess(process_.hProcess, 0);
            ::WaitForSingleObject(process_.hProcess, INFINITE);
            ::CloseHandle(process_.hThread);
            ::CloseHandle(process_.hProcess);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

private:
    // Stays false when no start succeeded; the destructor then leaves the empty process handles
    // alone.
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

class Win32Files : public ::testing::Test {
protected:
    void SetUp() override {
        // The date lies inside the range 01-01-1995 to 31-12-2099 that the tests ask for, so this
        // record is exported.
        record_.Text(faktura::kNamePart1, "Kowalski").Date(1, 1, 2000);
        test::WriteFile(invoices_, record_.Bytes());
    }
    void TearDown() override { SourceCodePage = cpWindows1250; }

    // Sorted because a folder is listed in no promised order. Comparing the whole list with the
    // expected names also catches a stray temporary file, whatever it is called.
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries = test::FolderEntries(dir_.Path());
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // Must stay ahead of the two names below: members are initialised in the order they are
    // declared, and both names are made from this folder.
    TempDir dir_;
    RecordBuilder record_;
    std::string invoices_ = dir_.File("FAKT2007.REK");
    std::string output_ = dir_.File("out.csv");
};

TEST_F(Win32Files, ACsvAnotherProgramHoldsIsRefusedAndKeptWhole) {
    for (const std::string sharing : {"none", "read"}) {
        SCOPED_TRACE(sharing);
        test::WriteFile(output_, kOldCsv);
        const std::string ready = dir_.File("ready-" + sharing);
        {
            // Lives in a block of its own, so that the file is released before it is read back:
            // with sharing "none" ReadFile could not open it either.
            const Holder spreadsheet(output_, sharing, ready);
            ASSERT_TRUE(test::Exists(ready));
            for (const bool sort : {false, true}) {
                EXPECT_THROW_MSG(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, sort),
                                 EFCreateError, "Cannot create file " + output_);
            }
        }
        EXPECT_EQ(test::ReadFile(output_), kOldCsv);
        EXPECT_EQ(test::ReadFile(invoices_), record_.Bytes());
        ::DeleteFileW(Wide(ready).c_str());
        // The helper's marker was deleted just before, so anything beyond these two names would be
        // something the refused runs left.
        EXPECT_EQ(Entries(), (std::vector<std::string>{"FAKT2007.REK", "out.csv"}));
    }
}

TEST_F(Win32Files, AnInvoiceFileAnotherProgramWritesIsStillRead) {
    const std::string ready = dir_.File("ready");
    // Windows lets two opens stand together only if the sharing of each allows the access of the
    // other. It is therefore not enough that the holder shares the file: the export's own open has
    // to allow the holder's access too.
    const Holder korvan(invoices_, "readwrite", ready);
    ASSERT_TRUE(test::Exists(ready));
    EXPECT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false), eoDone);
    EXPECT_EQ(test::ReadFile(output_), "Kowalski;;;;;;;\r\n");
}

TEST_F(Win32Files, AnInvoiceFileHeldWithoutSharingIsAnIoError32) {
    const std::string ready = dir_.File("ready");
    const Holder other(invoices_, "none", ready);
    ASSERT_TRUE(test::Exists(ready));
    // 32 is the value of ERROR_SHARING_VIOLATION. The macro compares the type and what(), so the
    // run is repeated below to look at Reason() as well.
    EXPECT_THROW_MSG(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false), EInOutError,
                     "I/O error 32");
    try {
        ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false);
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Reason(), os::SystemErrorText(ERROR_SHARING_VIOLATION));
    }
    EXPECT_FALSE(test::Exists(output_));
}

// What failed stays the first line; why comes with it, in the system's words,
// and in plain Polish with a remedy where another program holds the file.
TEST_F(Win32Files, FailuresSayWhy) {
    const std::string heldOpen = os::SystemErrorText(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(heldOpen, "Plik jest otwarty w innym programie (na przykład w Excelu). Zamknij go "
                        "tam i spróbuj ponownie.");
    test::WriteFile(dir_.File("readonly.csv"), kOldCsv);
    // The flag is taken off again at the end of the test, so that the folder's clean-up meets an
    // ordinary file.
    ASSERT_TRUE(
        ::SetFileAttributesW(Wide(dir_.File("readonly.csv")).c_str(), FILE_ATTRIBUTE_READONLY));
    test::WriteFile(dir_.File("held.csv"), kOldCsv);
    // Has to come after the file is written, as the "read" sharing would keep the test itself from
    // writing it.
    const Holder spreadsheet(dir_.File("held.csv"), "read", dir_.File("ready"));
    ASSERT_TRUE(test::Exists(dir_.File("ready")));
    // The causes share one message, "Cannot create file" and the name, so the reason is what tells
    // them apart. A read-only file and a folder both come back as access denied, and the empty
    // name has a text of its own instead of a system error.
    const struct {
        const char* cause;
        std::string name;
        std::string message;
        std::string reason;
    } cases[] = {
        {"missing folder", dir_.File("brak/out.csv"),
         "Cannot create file " + dir_.File("brak/out.csv"),
         os::SystemErrorText(ERROR_PATH_NOT_FOUND)},
        {"read-only file", dir_.File("readonly.csv"),
         "Cannot create file " + dir_.File("readonly.csv"),
         os::SystemErrorText(ERROR_ACCESS_DENIED)},
        {"a folder", dir_.Path(), "Cannot create file " + dir_.Path(),
         os::SystemErrorText(ERROR_ACCESS_DENIED)},
        {"held open by a spreadsheet", dir_.File("held.csv"),
         "Cannot create file " + dir_.File("held.csv"), heldOpen},
        {"empty name", "", "Cannot create file ", "Nie podano nazwy pliku wynikowego."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        EXPECT_FALSE(c.reason.empty());
        // The texts Windows gives for its errors end with a line break, which must be gone from
        // the reason.
        EXPECT_FALSE(c.reason.ends_with("\n"));
        try {
            ExportRun(invoices_, "01-01-1995", "31-12-2099", c.name, false);
            ADD_FAILURE() << "exported";
        } catch (const Exception& error) {
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(error.Reason(), c.reason);
        }
    }
    ::SetFileAttributesW(Wide(dir_.File("readonly.csv")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The letters go through each use of a name: the folder, the invoice file, the CSV that is
// replaced, and the message of a failed run, which must give the name back in the same UTF-8
// bytes.
TEST_F(Win32Files, NamesWithPolishLettersWork) {
    const std::string folder = dir_.File("Zażółć gęślą jaźń");
    ASSERT_TRUE(::CreateDirectoryW(Wide(folder).c_str(), nullptr)) << ::GetLastError();
    const std::string invoices = folder + "/Faktury ĄĆĘŁŃÓŚŹŻ.rek";
    const std::string output = folder + "/wynik łódź.csv";
    test::WriteFile(invoices, record_.Bytes());
    test::WriteFile(output, kOldCsv);
    EXPECT_EQ(ExportRun(invoices, "01-01-1995", "31-12-2099", output, true), eoDone);
    EXPECT_EQ(test::ReadFile(output), "Kowalski;;;;;;;\r\n");
    EXPECT_THROW_MSG(ExportRun(invoices, "01-01-1995", "31-12-2099", folder + "/brak/ż.csv", false),
                     EFCreateError, "Cannot create file " + folder + "/brak/ż.csv");
}

// No comparison of the names as text would catch all of these: one differs in case, one in its
// slashes, one goes through a subfolder and back, and the hard link shares no part of the file
// name. The refusal has to rest on which file a name leads to. The message repeats the name as the
// caller spelled it.
TEST_F(Win32Files, RefusesToWriteOverTheInvoiceFileHoweverItIsNamed) {
    ASSERT_TRUE(
        ::CreateHardLinkW(Wide(dir_.File("hardlink")).c_str(), Wide(invoices_).c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(Wide(dir_.File("sub")).c_str(), nullptr));
    std::string backslashed = invoices_;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const std::string names[] = {invoices_, dir_.File("fakt2007.rek"), backslashed,
                                 dir_.File("sub/../FAKT2007.REK"), dir_.File("hardlink")};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW_MSG(ExportRun(invoices_, "01-01-1995", "31-12-2099", name, false),
                         EFCreateError, "Plik wynikowy nie może być plikiem faktur: " + name);
        EXPECT_EQ(test::ReadFile(invoices_), record_.Bytes());
    }
}

TEST_F(Win32Files, OpenFailuresCarryWindowsCodes) {
    test::WriteFile(dir_.File("plain"), "");
    ASSERT_TRUE(::CreateDirectoryW(Wide(dir_.File("folder")).c_str(), nullptr));
    // The codes are Windows' own: 2 for a missing file, 3 for a missing folder on the way to it, 5
    // for access denied, which is also what opening a folder as a file gives. These three have
    // words of their own, unlike 32, which is reported as "I/O error 32".
    const struct {
        const char* name;
        std::string path;
        int code;
        const char* message;
    } cases[] = {
        {"missing file", dir_.File("missing.rek"), 2, "File not found"},
        {"missing folder", dir_.File("nowhere/f.rek"), 3, "Invalid filename"},
        {"a folder", dir_.File("folder"), 5, "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            OpenInvoiceFile(c.path);
            ADD_FAILURE() << "opened";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(Win32Files, AReadOnlyCsvOrAFolderIsNotReplaced) {
    test::WriteFile(output_, kOldCsv);
    ASSERT_TRUE(::SetFileAttributesW(Wide(output_).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW_MSG(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false),
                     EFCreateError, "Cannot create file " + output_);
    ::SetFileAttributesW(Wide(output_).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(test::ReadFile(output_), kOldCsv);
    // The fixture's folder itself is given as the output, a name that exists but is no file.
    EXPECT_THROW_MSG(ExportRun(invoices_, "01-01-1995", "31-12-2099", dir_.Path(), false),
                     EFCreateError, "Cannot create file " + dir_.Path());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"FAKT2007.REK", "out.csv"}));
}

TEST_F(Win32Files, AFailedRunLeavesTheOldCsvAndNoTemporaryFile) {
    RecordBuilder bad;
    // Day 123 of month 123 cannot be turned into a date, which raises EConvertError. The record
    // stands behind 300 good ones, so the run fails after it has already taken in usable data, and
    // both the sorted and the unsorted way must drop that.
    bad.Text(faktura::kNamePart1, "bad").Date(123, 123, 2007);
    test::WriteFile(invoices_,
                    test::Concat(std::vector<RecordBuilder>(300, record_)) + bad.Bytes());
    test::WriteFile(output_, kOldCsv);
    for (const bool sort : {false, true}) {
        EXPECT_THROW(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, sort),
                     EConvertError);
        EXPECT_EQ(test::ReadFile(output_), kOldCsv);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"FAKT2007.REK", "out.csv"}));
    }
}

TEST_F(Win32Files, AnExportReplacesTheOldCsvWhole) {
    // Far longer than the new content: writing over the old file without cutting it would leave a
    // tail of x behind the new line.
    test::WriteFile(output_, std::string(100000, 'x'));
    EXPECT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false), eoDone);
    EXPECT_EQ(test::ReadFile(output_), "Kowalski;;;;;;;\r\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"FAKT2007.REK", "out.csv"}));
}

// Between the start and the replacement the CSV's name is made a second name
// of the invoice file: the replacement sees it at the last moment.
TEST_F(Win32Files, TheReplacementChecksTheInvoiceFileAgainAtTheLastMoment) {
    test::WriteFile(output_, kOldCsv);
    // Taken before the names are changed. It stands for the file and not for its name, so it still
    // matches when output_ becomes a second name of that file.
    const std::optional<os::FileIdentity> invoices = os::IdentityOf(invoices_);
    ASSERT_TRUE(invoices.has_value());
    {
        os::FileReplacement csv(output_, invoices);
        csv.Write("new;\r\n");
        // The new content is in a temporary file until Commit, so the CSV's name is free to be
        // deleted and made anew in between.
        ASSERT_TRUE(::DeleteFileW(Wide(output_).c_str()));
        ASSERT_TRUE(::CreateHardLinkW(Wide(output_).c_str(), Wide(invoices_).c_str(), nullptr));
        // Commit must look at output_ again and not rely on what it was at the start. The end of
        // the block then discards the temporary file, which is why the folder is listed after it.
        EXPECT_THROW(csv.Commit(), os::ProtectedFileError);
    }
    EXPECT_EQ(test::ReadFile(invoices_), record_.Bytes());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"FAKT2007.REK", "out.csv"}));
}

// What a killed run leaves is removed by the next export to the same CSV.
TEST_F(Win32Files, ALeftoverTemporaryFileIsRemovedByTheNextExport) {
    std::string leftover;
    {
        // Opened just to learn what name a temporary file for this CSV gets, and ended without
        // Commit. A file of that name is then written by hand, standing in for what a killed run
        // leaves.
        os::FileReplacement csv(output_, std::nullopt);
        for (const std::string& entry : Entries()) {
            if (entry.ends_with(".tmp")) {
                leftover = entry;
            }
        }
    }
    ASSERT_TRUE(leftover.starts_with(".korvan2csv-")) << leftover;
    test::WriteFile(dir_.File(leftover), "half a CSV");
    EXPECT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false), eoDone);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"FAKT2007.REK", "out.csv"}));
}

// The workbook is made in the user's temporary folder, which holds the user's
// name: Polish letters, which the library's own temporary files must reach by
// an ANSI name. A scratch file a killed run left is removed; a live run's,
// which its library holds open, stays.
TEST_F(Win32Files, AWorkbookIsMadeInTheTemporaryFolderAndLeavesNothingThere) {
    const std::string temporary = dir_.File("Temp Łukasz Żółć");
    ASSERT_TRUE(::CreateDirectoryW(test::Path(temporary).c_str(), nullptr));
    // Windows looks at TMP first when asked for the temporary folder, so this sends the export
    // there. It has to be set before the folder is asked for.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"TMP", test::Path(temporary).c_str()));
    const std::string libraryFolder = os::LibraryTemporaryFolder();
    EXPECT_FALSE(libraryFolder.empty());
    // Asks through the ANSI call on purpose, as that is how the library will reach the folder; a
    // name that has lost its Polish letters would not be found.
    DWORD attributes = ::GetFileAttributesA(libraryFolder.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit among them, so a failed call must
    // be ruled out before the bit is tested.
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << libraryFolder;

    const std::string leftover = temporary + "/korvan2csv-0000dead.xlsx.tmp";
    test::WriteFile(leftover, "half a workbook");
    const std::string live = temporary + "/korvan2csv-0000beef.xlsx.tmp";
    test::WriteFile(live, "a workbook being made");
    // FILE_SHARE_DELETE is left out, so Windows refuses to delete the file while this handle is
    // open. That is the one difference between the live file and the leftover, whose names follow
    // the same pattern.
    const HANDLE held =
        ::CreateFileW(test::Path(live).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TExportOptions options;
    options.fileFormat = ffXlsx;
    const std::string workbook = dir_.File("faktury.xlsx");
    EXPECT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", workbook, options), eoDone);
    ::CloseHandle(held);
    ::SetEnvironmentVariableW(L"TMP", nullptr);
    // A workbook is a ZIP archive, and those begin with the letters PK.
    EXPECT_TRUE(test::ReadFile(workbook).starts_with("PK"));
    // One name left shows three things: the leftover was removed, the held file was spared, and
    // the run's own scratch file is gone.
    EXPECT_EQ(test::FolderEntries(temporary),
              std::vector<std::string>{"korvan2csv-0000beef.xlsx.tmp"});
}

// A pipe (\\.\pipe\name) is read as a stream to its end; NUL, which would
// give no records, is refused before the CSV is touched. (CON is refused the
// same way where a console exists; Wine's test runs have none to open.)
TEST_F(Win32Files, APipeIsReadToItsEndAndDevicesAreRefused) {
    std::vector<RecordBuilder> records;
    for (int i = 0; i < 300; ++i) { // several batches
        RecordBuilder record;
        record.Text(faktura::kNamePart1, "Klient " + std::to_string(i)).Date(1, 1, 2000);
        records.push_back(record);
    }
    const std::string bytes = test::Concat(records);
    test::WriteFile(invoices_, bytes);
    const std::string reference = dir_.File("reference.csv");
    // The same bytes exported from an ordinary file give the yardstick for the pipe, so the test
    // need not spell out 300 lines.
    ASSERT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", reference, false), eoDone);

    const std::string pipe =
        "\\\\.\\pipe\\korvan2csv-test-" + std::to_string(::GetCurrentProcessId());
    const HANDLE server =
        ::CreateNamedPipeW(Wide(pipe).c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                           1 << 16, 1 << 16, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // Needs a thread of its own: connecting waits for the export to open the pipe, and writing may
    // wait for it to read, so one thread doing both would stand still.
    std::thread writer([&] {
        // ERROR_PIPE_CONNECTED means that the export opened the pipe before this call was made,
        // which is as good as a success. The flush below waits until the reader has taken
        // everything, and closing the pipe then gives it the end of the data.
        if (::ConnectNamedPipe(server, nullptr) != 0 || ::GetLastError() == ERROR_PIPE_CONNECTED) {
            DWORD written = 0;
            ::WriteFile(server, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            ::FlushFileBuffers(server);
        }
        ::CloseHandle(server);
    });
    // An exception must not get past the join, because destroying a thread that has not been
    // joined ends the whole program.
    try {
        EXPECT_EQ(ExportRun(pipe, "01-01-1995", "31-12-2099", output_, false), eoDone);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
        // A writer still waiting for its reader is let go.
        ::CloseHandle(
            ::CreateFileW(Wide(pipe).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    writer.join();
    EXPECT_EQ(test::ReadFile(output_), test::ReadFile(reference));

    for (const std::string device : {"NUL"}) {
        SCOPED_TRACE(device);
        test::WriteFile(output_, kOldCsv);
        EXPECT_THROW_MSG(ExportRun(device, "01-01-1995", "31-12-2099", output_, false), EFOpenError,
                         "Plik faktur nie jest plikiem ani strumieniem danych: " + device);
        EXPECT_EQ(test::ReadFile(output_), kOldCsv);
    }
}

// "-" as the invoice file: standard input, here an anonymous pipe, read to its end.
TEST_F(Win32Files, StandardInputIsReadToItsEnd) {
    std::vector<RecordBuilder> records(200, record_);
    const std::string bytes = test::Concat(records);
    test::WriteFile(invoices_, bytes);
    const std::string reference = dir_.File("reference.csv");
    ASSERT_EQ(ExportRun(invoices_, "01-01-1995", "31-12-2099", reference, false), eoDone);

    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_NE(::CreatePipe(&readEnd, &writeEnd, nullptr, 1 << 16), 0);
    // The standard input handle belongs to the whole process, so it is kept and put back for the
    // tests that follow.
    const HANDLE savedInput = ::GetStdHandle(STD_INPUT_HANDLE);
    ::SetStdHandle(STD_INPUT_HANDLE, readEnd);
    // A pipe holds a limited amount, so the bytes are written while the export reads. Closing the
    // write end is what tells the reader that the input is over.
    std::thread writer([&] {
        DWORD written = 0;
        ::WriteFile(writeEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(writeEnd);
    });
    // Starts as something other than eoDone, so that a run that throws cannot pass the check at
    // the end.
    TExportOutcome outcome = eoBadDateRange;
    try {
        outcome = ExportRun(os::StandardInputName(), "01-01-1995", "31-12-2099", output_, false);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    ::CloseHandle(readEnd); // lets a writer still waiting go
    writer.join();
    ::SetStdHandle(STD_INPUT_HANDLE, savedInput);
    EXPECT_EQ(outcome, eoDone);
    EXPECT_EQ(test::ReadFile(output_), test::ReadFile(reference));
}

TEST(Win32Clock, TodayIsTheLocalDate) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    char expected[16];
    // Day, month and year with leading zeros, such as 05-03-2007: ten characters and the closing
    // zero. The time is local, as UTC would give another day around midnight.
    std::snprintf(expected, sizeof expected, "%02u-%02u-%04u", now.wDay, now.wMonth, now.wYear);
    EXPECT_EQ(TodayText(), expected);
}

} // namespace
} // namespace korvan
