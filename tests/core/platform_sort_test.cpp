// The sort against the platform's own comparison of whole lines: on Windows,
// where the sort goes by the system's sort keys, this is its yardstick (on
// Linux, line_sort_test also holds it to Qt's collator).

#include "line_sort.h"
#include "platform/collation.h"
#include "windows1250.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {
namespace {

std::vector<std::uint32_t> OrderByComparingWholeLines(const std::vector<std::string>& lines) {
    const os::Collation collation;
    std::vector<std::u16string> decoded;
    for (const std::string& line : lines) {
        std::u16string text(line.size(), u'\0');
        DecodeWindows1250Into(line, text.data());
        decoded.push_back(std::move(text));
    }
    std::vector<std::uint32_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return collation.Compare(decoded[a], decoded[b]) < 0;
    });
    return order;
}

// Lines are Windows-1250: B9 ą, A5 Ą, EA ę, B3 ł, DF ß, 85 …, B7 middle dot.
TEST(PlatformSortKeys, GiveTheOrderOfComparingWholeLines) {
    std::mt19937 random(11);
    const auto randomText = [&](std::size_t size) {
        const std::string alphabet = "aAbBcChHlLsSzZ \xB9\xA5\xEA\xB3\xDF\x85\xB7;.-'0";
        std::string text;
        for (std::size_t c = 0; c < size; ++c) {
            text += alphabet[random() % alphabet.size()];
        }
        return text;
    };
    const std::string shared = "Przedsi\xEA"
                               "biorstwo Handlowe Kowalski i Syn;ul. D\xB3uga 5;" +
                               randomText(150);
    struct Shape {
        const char* name;
        std::function<std::string(std::size_t)> line;
    };
    const std::vector<Shape> shapes = {
        {"random lines", [&](std::size_t) { return randomText(random() % 30) + ";"; }},
        {"200 shared characters, then different",
         [&](std::size_t) { return shared + randomText(random() % 12) + ";"; }},
        {"200 shared characters, then an accent or a case apart",
         [&](std::size_t i) {
             return shared + (i % 3 == 0 ? "\xB9" : i % 3 == 1 ? "a" : "A") + randomText(3) + ";";
         }},
        {"shared beginnings of every length",
         [&](std::size_t) {
             return shared.substr(0, random() % shared.size()) + randomText(4) + ";";
         }},
        {"each line ten times",
         [&](std::size_t i) { return shared.substr(0, 60) + std::to_string(i / 10 % 37) + ";"; }},
        {"the same line fifty times, some apart in case",
         [&](std::size_t i) { return shared + (i % 50 == 0 ? "X;" : "x;"); }},
        {"a line that is the start of others, and empty lines",
         [&](std::size_t i) {
             const char* const kinds[] = {"Ab", "Ab\xDF", "Aba", "Ab;a;", "AB", "", "'"};
             return std::string(kinds[i % std::size(kinds)]);
         }},
    };
    for (const Shape& shape : shapes) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < 500; ++i) {
            lines.push_back(shape.line(i));
        }
        std::shuffle(lines.begin(), lines.end(), random);
        const std::vector<std::string_view> views(lines.begin(), lines.end());
        const std::vector<std::uint32_t> expected = OrderByComparingWholeLines(lines);
        EXPECT_EQ(SortOrder(views, TSortKeys::PlatformSortKeys), expected) << shape.name;
        EXPECT_EQ(SortOrder(views), expected) << shape.name << ", as the export sorts";
    }
}

} // namespace
} // namespace korvan
