// ctest runs these under several locale environments; see tests/core/CMakeLists.txt.

#include "line_sort.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace korvan {
namespace {

std::vector<std::string> Sorted(const std::vector<std::string>& lines) {
    std::vector<std::string_view> views(lines.begin(), lines.end());
    SortLines(views);
    return {views.begin(), views.end()};
}

// Lines are Windows-1250: B9 ą, B3 ł, A3 Ł, 9F ź, BF ż, AF Ż, F3 ó, 9C ś, 8C Ś.
TEST(PolishOrder, PolishLettersFollowTheirBaseLetters) {
    const std::vector<std::string> expected = {
        "ac;",
        "\xB9"
        "b;",
        "b;",
        "lz;",
        "\xB3"
        "a;",
        "\xA3"
        "b;",
        "m;",
        "oz;",
        "\xF3"
        "a;",
        "sz;",
        "\x9C"
        "a;",
        "\x8C"
        "b;",
        "t;",
        "zz;",
        "\x9F"
        "a;",
        "\xBF"
        "a;",
        "\xAF"
        "b;",
    };
    std::vector<std::string> shuffled(expected.rbegin(), expected.rend());
    std::swap(shuffled[3], shuffled[11]);
    EXPECT_EQ(Sorted(shuffled), expected);
}

TEST(PolishOrder, APrefixComesFirstAndPunctuationBeforeLetters) {
    EXPECT_EQ(Sorted({"ABCD;x;", "ABC;y;", "AB;", "AB1;"}),
              (std::vector<std::string>{"AB;", "AB1;", "ABC;y;", "ABCD;x;"}));
}

TEST(PolishOrder, LaterFieldsOnlyBreakTies) {
    EXPECT_EQ(Sorted({"Kowalski;2;", "Kowalska;9;", "Kowalski;1;"}),
              (std::vector<std::string>{"Kowalska;9;", "Kowalski;1;", "Kowalski;2;"}));
}

TEST(PolishOrder, CaseIsIgnoredAndEqualLinesAllStay) {
    const std::vector<std::string> sorted =
        Sorted({"nowak;", "Beta;", "NOWAK;", "Nowak;", "beta;", "Nowak;", "alfa;"});
    ASSERT_EQ(sorted.size(), 7U);
    EXPECT_EQ(sorted[0], "alfa;");
    EXPECT_EQ((std::multiset<std::string>{sorted[1], sorted[2]}),
              (std::multiset<std::string>{"Beta;", "beta;"}));
    EXPECT_EQ((std::multiset<std::string>(sorted.begin() + 3, sorted.end())),
              (std::multiset<std::string>{"nowak;", "NOWAK;", "Nowak;", "Nowak;"}));
}

TEST(PolishOrder, EmptyAndSingleListsStayAsTheyAre) {
    EXPECT_EQ(Sorted({}), std::vector<std::string>{});
    EXPECT_EQ(Sorted({"x;"}), std::vector<std::string>{"x;"});
}

// Under an English collation ą is a variant of a, not a letter of its own:
// the user's locale decides.
TEST(EnglishOrder, FollowsTheUsersCollation) {
    EXPECT_EQ(Sorted({"ac;", "\xB9"
                             "b;"}),
              (std::vector<std::string>{"\xB9"
                                        "b;",
                                        "ac;"}));
}

} // namespace
} // namespace korvan
