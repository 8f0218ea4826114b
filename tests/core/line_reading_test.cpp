#include "date_text.h"
#include "errors.h"
#include "line_reading.h"
#include "polish_charsets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace korvan {
namespace {

using test::RecordBuilder;
using test::TempDir;

// The names of the lines taken before the reading ended, and how it ended.
struct Reading {
    std::vector<std::string> names;
    std::string failure;

    friend bool operator==(const Reading&, const Reading&) = default;
};

Reading ReadNames(const std::string& name) {
    SourceCodePage = cpMazovia;
    TInvoiceFile file = OpenInvoiceFile(name);
    const TDateRange all{DateTextToDate("01-01-1995"), DateTextToDate("31-12-2099")};
    Reading reading;
    try {
        ReadKeptLines(file, all, {}, [&](std::string_view plain, std::string_view) {
            reading.names.emplace_back(plain.substr(0, plain.find(';')));
        });
    } catch (const EConvertError& error) {
        reading.failure = error.what();
    }
    SourceCodePage = cpWindows1250;
    return reading;
}

#ifndef _WIN32
// Where the user may start no more threads, the calling thread reads alone:
// the same lines, in the same order, up to the same first failure.
TEST(ReadKeptLines, WithoutAThreadToBeHadReadsTheSameLinesUpToTheSameFailure) {
    TempDir dir;
    const std::string name = dir.File("f.rek");
    std::vector<RecordBuilder> records(1000);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].Text(faktura::kNamePart1, "r" + std::to_string(i)).Date(1, 1, 2000);
    }
    records[700].Date(123, 123, 2007);
    test::WriteFile(name, test::Concat(records));
    const Reading expected = ReadNames(name);
    ASSERT_EQ(expected.names.size(), 700U);
    ASSERT_EQ(expected.failure, "'3-20' is not a valid integer value");

    const int status = test::RunInChild(
        [&] {
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_NPROC, &none) != 0) {
                return 2;
            }
            try {
                std::thread([] {}).join();
                return 77; // threads are still to be had: nothing to see here
            } catch (const std::system_error&) {
            }
            return ReadNames(name) == expected ? 0 : 1;
        },
        true);
    if (status == 77) {
        GTEST_SKIP() << "this user may start threads whatever the limit";
    }
    EXPECT_EQ(status, 0);
}
#endif

} // namespace
} // namespace korvan
