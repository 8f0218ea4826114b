/*
 * Reads files of fixed-size records from temporary folders and checks what comes back, how the end
 * is found and which EInOutError a failure carries. Records makes the contents and numbers the
 * records from 1 in their first byte, so a test can tell which one it got. Reading goes two ways:
 * record by record, with InvoiceFileAtEnd before ReadInvoiceRecord, or in batches through
 * ReadInvoiceRecords, where a count of 0 means the end. Several tests change the file between two
 * calls, so the order of their steps matters.
 */
#include "errors.h"
#include "invoice_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace korvan {
namespace {

using test::RecordBuilder;
using test::TempDir;

// Keeps to the order of the single-record calls: the end test first, then one read. An empty
// result means that no whole record was found; a failed open or read throws instead.
std::vector<std::uint8_t> FirstBytesOfEachRecord(const std::string& name) {
    std::vector<std::uint8_t> firsts;
    TInvoiceFile file = OpenInvoiceFile(name);
    TFaktura record;
    while (!InvoiceFileAtEnd(file)) {
        ReadInvoiceRecord(file, record);
        firsts.push_back(record.bytes[0]);
    }
    CloseInvoiceFile(file);
    return firsts;
}

// The number is cut to one byte, so record 257 would look like record 1. A shorter result is the
// beginning of a longer one, which lets a test grow a file without changing the records already
// read.
std::string Records(unsigned count) {
    std::string bytes;
    for (unsigned i = 1; i <= count; ++i) {
        bytes += RecordBuilder().Byte(0, static_cast<std::uint8_t>(i)).Bytes();
    }
    return bytes;
}

TEST(InvoiceFile, ReadsEveryWholeRecordAndNeverATrailingPiece) {
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::uint8_t> firsts;
    } cases[] = {
        {"empty file", "", {}},
        {"one byte short of a record", std::string(kInvoiceRecordSize - 1, 'x'), {}},
        {"three records", Records(3), {1, 2, 3}},
        {"three records and a piece", Records(3) + std::string(100, 'x'), {1, 2, 3}},
        {"three records and a piece one byte short",
         Records(3) + std::string(kInvoiceRecordSize - 1, 'x'),
         {1, 2, 3}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFile(dir.File("f.rek"), c.bytes);
        EXPECT_EQ(FirstBytesOfEachRecord(dir.File("f.rek")), c.firsts);
    }
}

TEST(InvoiceFile, ReadsRecordsAppendedWhileReading) {
    TempDir dir;
    const std::string name = dir.File("f.rek");
    test::WriteFile(name, Records(1));
    TInvoiceFile file = OpenInvoiceFile(name);
    TFaktura record;
    ASSERT_FALSE(InvoiceFileAtEnd(file));
    ReadInvoiceRecord(file, record);
    EXPECT_TRUE(InvoiceFileAtEnd(file));
    // The end just reported must not stick: the file now holds 3 records, so the next end test has
    // to look at the size afresh. Reading goes on at record 2, which begins where the file used to
    // end.
    test::WriteFile(name, Records(3));
    ASSERT_FALSE(InvoiceFileAtEnd(file));
    ReadInvoiceRecord(file, record);
    EXPECT_EQ(record.bytes[0], 2);
    CloseInvoiceFile(file);
}

TEST(InvoiceFile, ARecordCutShortAfterTheEndTestIsReadBeyondEndOfFile) {
    TempDir dir;
    const std::string name = dir.File("f.rek");
    test::WriteFile(name, Records(2));
    TInvoiceFile file = OpenInvoiceFile(name);
    TFaktura record;
    ASSERT_FALSE(InvoiceFileAtEnd(file));
    ReadInvoiceRecord(file, record);
    ASSERT_FALSE(InvoiceFileAtEnd(file));
    // The cut has to come after the end test, which has already promised record 2. Just 10 bytes
    // of that record are left, and the read must fail rather than hand over a partly filled
    // record.
    ASSERT_EQ(::truncate(name.c_str(), kInvoiceRecordSize + 10), 0);
    try {
        ReadInvoiceRecord(file, record);
        FAIL() << "a short record was read";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.code(), 100);
        EXPECT_STREQ(error.what(), "Read beyond end of file");
    }
}

#ifndef _WIN32
// POSIX error numbers, permissions and users; the Windows codes are checked in
// win32_files_test.cpp.
TEST(InvoiceFile, OpenFailuresCarryTheirCodeAndMessage) {
    TempDir dir;
    test::WriteFile(dir.File("plain"), "");
    ::mkdir(dir.File("folder").c_str(), 0755);
    const struct {
        const char* name;
        std::string path;
        int code;
        const char* message;
    } cases[] = {
        {"missing file", dir.File("missing.rek"), 2, "File not found"},
        {"missing folder", dir.File("nowhere/f.rek"), 2, "File not found"},
        {"a file used as a folder", dir.File("plain/f.rek"), 3, "Invalid filename"},
        {"a folder", dir.File("folder"), 5, "File access denied"},
        {"empty name", "", 2, "File not found"},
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

// Mode 0444 grants no writing, so the open must ask for reading alone. The files are made and
// their modes set before the children start, and each child reports its outcome through its
// status.
TEST(InvoiceFile, AReadOnlyFileExportsAndAnUnreadableOneIsAccessDenied) {
    TempDir dir;
    const std::string readOnly = dir.File("readonly.rek");
    const std::string unreadable = dir.File("unreadable.rek");
    test::WriteFile(readOnly, Records(2));
    test::WriteFile(unreadable, Records(2));
    ::chmod(readOnly.c_str(), 0444);
    ::chmod(unreadable.c_str(), 0);
    const int readOnlyStatus = test::RunInChild(
        [&] { return FirstBytesOfEachRecord(readOnly).size() == 2 ? 0 : 1; }, true);
    EXPECT_EQ(readOnlyStatus, 0);
    // The status tells the failures apart: 2 is an error with another code or message, 1 is an
    // open that succeeded.
    const int unreadableStatus = test::RunInChild(
        [&] {
            try {
                OpenInvoiceFile(unreadable);
            } catch (const EInOutError& error) {
                return error.code() == 5 && std::string(error.what()) == "File access denied" ? 0
                                                                                              : 2;
            }
            return 1;
        },
        true);
    EXPECT_EQ(unreadableStatus, 0);
}

#endif

// Many records a call, with the same outcomes as the reading record by record.
TEST(InvoiceFile, ReadsManyRecordsACallAsTheEndTestWouldSeeThem) {
    TempDir dir;
    const std::string name = dir.File("f.rek");
    test::WriteFile(name, Records(3) + std::string(100, 'x'));
    TInvoiceFile file = OpenInvoiceFile(name);
    std::vector<TFaktura> records(2);
    ASSERT_EQ(ReadInvoiceRecords(file, records), 2U);
    EXPECT_EQ(records[1].bytes[0], 2);
    // Appended while reading: read; the trailing piece: never.
    test::WriteFile(name, Records(5) + std::string(100, 'x'));
    ASSERT_EQ(ReadInvoiceRecords(file, records), 1U); // the size last taken promised 3
    EXPECT_EQ(records[0].bytes[0], 3);
    // The 3 records promised earlier are used up, so the size is taken again: 5 whole records less
    // the 3 read leaves 2. The 100 bytes behind them make no whole record and give the count of 0
    // below.
    ASSERT_EQ(ReadInvoiceRecords(file, records), 2U);
    EXPECT_EQ(records[1].bytes[0], 5);
    EXPECT_EQ(ReadInvoiceRecords(file, records), 0U);
    CloseInvoiceFile(file);
}

TEST(InvoiceFile, RecordsPromisedButCutShortAreReadBeyondEndOfFile) {
    TempDir dir;
    const std::string name = dir.File("f.rek");
    test::WriteFile(name, Records(3));
    TInvoiceFile file = OpenInvoiceFile(name);
    std::vector<TFaktura> records(1);
    ASSERT_EQ(ReadInvoiceRecords(file, records), 1U);
    // The first call saw 3 records and returned 1, so 2 are still promised. The file now ends one
    // byte before the end of record 2, and that must be an error, not a count of 0 that would pass
    // for a normal end.
    ASSERT_EQ(::truncate(name.c_str(), 2 * kInvoiceRecordSize - 1), 0);
    EXPECT_THROW_MSG(ReadInvoiceRecords(file, records), EInOutError, "Read beyond end of file");
}

// A code without a text of its own is reported by its number, as 13 and 0 show.
TEST(EInOutError, MessagesFollowTheTable) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {13, "I/O error 13"},
        {0, "I/O error 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EInOutError(c.code).code(), c.code);
        EXPECT_STREQ(EInOutError(c.code).what(), c.message);
    }
}

} // namespace
} // namespace korvan
