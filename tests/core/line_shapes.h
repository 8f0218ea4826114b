#pragma once

// Lines in the shapes of real files, for the sort's tests, and the order a
// whole-line comparison gives them.

#include "windows1250.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::test {

struct LineShape {
    const char* name;
    std::function<std::string(std::size_t)> line; // the line at a position
};

// One customer's many invoices share a long beginning, recurring invoices
// repeat whole lines, and the lines of one customer may differ only in an
// accent or a case far in. Lines are Windows-1250: B9 ą, A5 Ą, EA ę, B3 ł,
// BF ż, DF ß (weighs as "ss"), 85 … (as "..."), B7 a middle dot (weighs with
// an l before it).
class LineShapes final {
public:
    explicit LineShapes(unsigned seed) : random_(seed) {
        shared_ = "Przedsi\xEA"
                  "biorstwo Wielobran\xBFowe " +
                  RandomText(170);
        // Without a character that weighs by its context, so that the keys of
        // its lines run whole past it.
        plain_ = "Przedsi\xEA"
                 "biorstwo Wielobran\xBFowe ";
        while (plain_.size() < 200) {
            plain_ += "Abba baba ";
        }
    }
    LineShapes(const LineShapes&) = delete;
    LineShapes& operator=(const LineShapes&) = delete;

    std::vector<LineShape> All() {
        return {
            {"random lines", [this](std::size_t) { return RandomText(random_() % 30) + ";"; }},
            {"200 shared characters, then different",
             [this](std::size_t) { return shared_ + RandomText(random_() % 12) + ";"; }},
            {"200 shared characters, then an accent or a case apart",
             [this](std::size_t i) {
                 return shared_ +
                        (i % 3 == 0   ? "\xB9"
                         : i % 3 == 1 ? "a"
                                      : "A") +
                        RandomText(3) + ";";
             }},
            {"shared beginnings of every length",
             [this](std::size_t) {
                 return shared_.substr(0, random_() % shared_.size()) + RandomText(4) + ";";
             }},
            {"200 plain shared characters and an l, then a middle dot or not",
             [this](std::size_t i) {
                 return plain_ + "l" + (i % 2 == 0 ? "\xB7" : "") + RandomText(3) + ";";
             }},
            {"200 plain shared characters and a c, then h (Czech ch) or i",
             [this](std::size_t i) {
                 return plain_ + "c" + (i % 2 == 0 ? "h" : "i") + RandomText(3) + ";";
             }},
            {"each line ten times",
             [this](std::size_t i) {
                 return shared_.substr(0, 60) + std::to_string(i / 10 % 37) + ";";
             }},
            {"the same line fifty times, some apart in case",
             [this](std::size_t i) { return shared_ + (i % 50 == 0 ? "X;" : "x;"); }},
            {"a line that is the start of others, and empty lines",
             [](std::size_t i) {
                 const char* const kinds[] = {"Ab", "Ab\xDF", "Aba", "Ab;a;", "AB", "", "'"};
                 return std::string(kinds[i % std::size(kinds)]);
             }},
        };
    }

    // count lines of the shape, shuffled.
    std::vector<std::string> Lines(const LineShape& shape, std::size_t count) {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < count; ++i) {
            lines.push_back(shape.line(i));
        }
        std::shuffle(lines.begin(), lines.end(), random_);
        return lines;
    }

private:
    std::string RandomText(std::size_t size) {
        const std::string alphabet = "aAbBcChHlLsSzZ \xB9\xA5\xEA\xB3\xDF\x85\xB7;.-'0";
        std::string text;
        for (std::size_t c = 0; c < size; ++c) {
            text += alphabet[random_() % alphabet.size()];
        }
        return text;
    }

    std::mt19937 random_;
    std::string shared_;
    std::string plain_;
};

// The lines' positions in the order compare gives their decoded texts, equal
// lines in file order.
inline std::vector<std::uint32_t>
StableOrder(const std::vector<std::string>& lines,
            const std::function<int(std::u16string_view, std::u16string_view)>& compare) {
    std::vector<std::u16string> decoded;
    for (const std::string& line : lines) {
        std::u16string text(line.size(), u'\0');
        DecodeWindows1250Into(line, text.data());
        decoded.push_back(std::move(text));
    }
    std::vector<std::uint32_t> order(lines.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return compare(decoded[a], decoded[b]) < 0;
    });
    return order;
}

} // namespace korvan::test
