#include "date_text.h"
#include "errors.h"
#include "line_reading.h"
#include "polish_charsets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace korvan {
namespace {

using test::RecordBuilder;
using test::TempDir;

// What the calling thread does before it joins the reading (the sort's
// preparation) must neither stop the reading nor be lost.
TEST(ReadKeptLines, WorkDoneMeanwhileFailsOnlyOnceEveryLineIsTaken) {
    TempDir dir;
    const std::string name = dir.File("f.rek");
    std::vector<RecordBuilder> records(500);
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].Text(faktura::kNamePart1, "r" + std::to_string(i)).Date(1, 1, 2000);
    }
    test::WriteFile(name, test::Concat(records));
    SourceCodePage = cpMazovia;
    TInvoiceFile file = OpenInvoiceFile(name);
    const TDateRange all{DateTextToDate("01-01-1995"), DateTextToDate("31-12-2099")};
    std::vector<std::string> taken;
    bool meanwhileRan = false;
    EXPECT_THROW_MSG(ReadKeptLines(
                         file, all, {},
                         [&](std::string_view, std::string_view line) {
                             taken.emplace_back(line.substr(0, line.find(';')));
                         },
                         [&] {
                             meanwhileRan = true;
                             throw std::runtime_error("no collation");
                         }),
                     std::runtime_error, "no collation");
    CloseInvoiceFile(file);
    SourceCodePage = cpWindows1250;
    EXPECT_TRUE(meanwhileRan);
    ASSERT_EQ(taken.size(), records.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        ASSERT_EQ(taken[i], "r" + std::to_string(i));
    }
}

} // namespace
} // namespace korvan
