// ctest runs these under several locale environments; see tests/core/CMakeLists.txt.

#include "line_shapes.h"
#include "line_sort.h"
#include "platform/collation.h"
#include "windows1250.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace korvan {
namespace {

std::vector<std::string> Sorted(const std::vector<std::string>& lines) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    std::vector<std::string> sorted;
    for (const std::uint32_t index : SortOrder(views)) {
        sorted.push_back(lines[index]);
    }
    return sorted;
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

// The order Qt's collator gives for the user's locale, as the program sorted
// before: comparing the lines decoded whole, equal lines in file order.
std::vector<std::uint32_t> OrderByQt(const std::vector<std::string>& lines) {
    const std::string name = os::CollationLocaleName();
    QLocale locale(QLocale::Polish, QLocale::Poland);
    if (!name.empty() && name != "C" && name != "POSIX" &&
        QLocale(QString::fromStdString(name)).language() != QLocale::C) {
        locale = QLocale(QString::fromStdString(name));
    }
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return test::StableOrder(lines, [&](std::u16string_view a, std::u16string_view b) {
        return collator.compare(QStringView(a.data(), a.size()), QStringView(b.data(), b.size()));
    });
}

// Where each line goes, so that equal and even identical lines are seen to
// keep their file order.
std::vector<std::uint32_t> Order(const std::vector<std::string>& lines, TSortKeys keys) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return SortOrder(views, keys);
}

// Both ways of sorting give exactly the order of comparing whole lines.
void ExpectOrderOfWholeLines(const std::vector<std::string>& lines, const std::string& what) {
    const std::vector<std::uint32_t> expected = OrderByQt(lines);
    ASSERT_EQ(Order(lines, TSortKeys::Ranks), expected) << what << ", by ranks";
    ASSERT_EQ(Order(lines, TSortKeys::PlatformSortKeys), expected) << what << ", by sort keys";
}

// Random lines that share long beginnings, differ in case and accents only, or
// hold punctuation, digits, control bytes, every Polish letter, and characters
// that weigh as two ("ß", "…", "™") or with their neighbour ("ch" in Czech, "l·"):
// the order must be exactly the one of comparing whole lines.
TEST(AnyLocale, SameOrderAsComparingWholeDecodedLines) {
    const std::string alphabet =
        std::string("aAbBcCeEhHlLnNoOsSzZ \t\x01;.-'\"0129\xB7\xDF\x85\x99") +
        "\xB9\xA5\xE6\xC6\xEA\xCA\xB3\xA3\xF1\xD1\xF3\xD3\x9C\x8C"
        "\x9F\x8F\xBF\xAF\xE9\xC9\xFC\x81\x83\x88\x90\x98";
    const std::string beginnings[] = {"",
                                      "Przedsi\xEA"
                                      "biorstwo Handlowo-Us\xB3"
                                      "ugowe ",
                                      "PRZEDSI\xCA"
                                      "BIORSTWO HANDLOWO-US\xA3UGOWE ",
                                      "Kowalski",
                                      "Gro\xDF",
                                      "Gross",
                                      "Grost",
                                      "Gros",
                                      "Chmiel",
                                      "Hmiel",
                                      "Cmiel",
                                      "a\x85",
                                      "a..",
                                      "a.b",
                                      "Ko\xB7l",
                                      "Kol\xB7"};
    std::mt19937 random(42);
    const auto randomText = [&](std::size_t longest) {
        std::string text;
        for (std::size_t c = random() % (longest + 1); c > 0; --c) {
            text += alphabet[random() % alphabet.size()];
        }
        return text;
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> lines;
        for (int i = 0; i < (round == 0 ? 6000 : 300); ++i) {
            lines.push_back(beginnings[random() % std::size(beginnings)] + randomText(40) + ";");
        }
        ExpectOrderOfWholeLines(lines, "round " + std::to_string(round));
    }
}

// A key stops at a character that weighs as several ("\xDF" is ß, "ss") and
// then tells nothing of what follows: a line with such a key must still be
// compared with the longer keys it begins, even where its key equals the whole
// key of another line. Many copies, so that the sort meets them in every order.
TEST(AnyLocale, AKeyThatStopsShortIsComparedWithTheKeysItBegins) {
    const std::vector<std::string> kinds = {"Ab;", "Ab\xDF;", "Ab;a;", "Ab", "Ab\xDF", "Aba"};
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 600; ++i) {
        lines.push_back(kinds[i % kinds.size()]);
    }
    std::mt19937 random(3);
    for (int round = 0; round < 10; ++round) {
        std::shuffle(lines.begin(), lines.end(), random);
        ExpectOrderOfWholeLines(lines, "round " + std::to_string(round));
    }
}

// Each character that weighs as several (\x85 …, \x99 ™, \xDF ß) or as a
// space and an accent (\xA2 ˘, \xB2 ˛, \xBD ˝, \xFF ˙), at every position of
// a line whose beginning many others share, so that its key tells anything
// from nothing to two keys' worth: among copies of it, the same line without
// it, with a letter in its place, and lines cut short where it stands.
TEST(AnyLocale, ACharacterWeighingByItsContextAnywhereFindsItsPlace) {
    const std::string base = "Kowalski Jan Handel Hurt;";
    std::mt19937 random(11);
    for (const char character : std::string_view("\x85\x99\xA2\xB2\xBD\xDF\xFF")) {
        std::vector<std::string> lines(3, base);
        for (std::size_t position = 0; position <= base.size(); ++position) {
            const std::string before = base.substr(0, position);
            const std::string after = base.substr(position);
            const std::string with = before + character + after;
            lines.insert(lines.end(), {with, with, with + "a", before + "s" + after,
                                       before + "ss" + after, before, before + "zz;"});
        }
        std::shuffle(lines.begin(), lines.end(), random);
        ExpectOrderOfWholeLines(lines,
                                "byte " + std::to_string(static_cast<unsigned char>(character)));
    }
}

// The shapes of real files: one customer's many invoices share a long
// beginning, recurring invoices repeat whole lines, and the lines of one
// customer may differ only in an accent or a case far in.
TEST(AnyLocale, LongSharedBeginningsAndRepeatedLinesKeepTheOrder) {
    test::LineShapes shapes(7);
    for (const test::LineShape& shape : shapes.All()) {
        ExpectOrderOfWholeLines(shapes.Lines(shape, 600), shape.name);
    }
}

} // namespace
} // namespace korvan
