// The sort against the platform's own comparison of whole lines: on Windows,
// where the sort goes by the system's sort keys, this is its yardstick (on
// Linux, line_sort_test also holds it to Qt's collator).

#include "line_shapes.h"
#include "line_sort.h"
#include "platform/collation.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace korvan {
namespace {

TEST(PlatformSortKeys, GiveTheOrderOfComparingWholeLines) {
    const os::Collation collation;
    test::LineShapes shapes(11);
    for (const test::LineShape& shape : shapes.All()) {
        const std::vector<std::string> lines = shapes.Lines(shape, 500);
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        const std::vector<std::uint32_t> expected =
            test::StableOrder(lines, [&](std::u16string_view a, std::u16string_view b) {
                return collation.Compare(a, b);
            });
        EXPECT_EQ(SortOrder(views, TSortKeys::PlatformSortKeys), expected) << shape.name;
        EXPECT_EQ(SortOrder(views), expected) << shape.name << ", as the export sorts";
    }
}

} // namespace
} // namespace korvan
