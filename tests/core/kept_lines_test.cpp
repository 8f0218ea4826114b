/*
 * Feeds lines of very different sizes to one TKeptLines, then checks that Lines() gives them all
 * back unchanged, in the order added.
 */
#include "kept_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvan {
namespace {

TEST(TKeptLines, KeepsEveryLineWholeAndInOrderAcrossBlocks) {
    std::vector<std::string> added;
    // Padding cycles from none to 4200 characters (6 * 700); the leading number tells lines of
    // equal length apart.
    for (int i = 0; i < 3000; ++i) {
        added.push_back(std::to_string(i) +
                        std::string(static_cast<std::size_t>(i % 7) * 700, 'x') + ";");
    }
    added.push_back(std::string(TKeptLines::kBlockSize + 1, 'L') + ";"); // larger than a block
    added.push_back("");
    added.push_back("after;");

    TKeptLines kept;
    for (const std::string& line : added) {
        kept.Add(line);
    }
    // Must stop the test on a mismatch: the loop below indexes Lines() up to added.size().
    ASSERT_EQ(kept.Lines().size(), added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        ASSERT_EQ(kept.Lines()[i], added[i]) << "line " << i;
    }
}

} // namespace
} // namespace korvan
