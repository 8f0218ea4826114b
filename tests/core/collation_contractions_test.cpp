// Sort keys stop before any run of characters that weighs together, so the
// collation must name every such run among the Windows-1250 characters. It
// reads them from each tailoring and a short list of the root's; this checks
// them against ICU's full list of contractions, for every collation ICU has.

#include "line_sort.h"
#include "platform/collation.h"
#include "windows1250.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace korvan {
namespace {

std::array<char16_t, 256> Windows1250Characters() {
    std::array<char16_t, 256> decoded{};
    for (unsigned b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        DecodeWindows1250Into(std::string_view(&c, 1), &decoded[b]);
    }
    return decoded;
}

// Every contraction and prefix rule of the collation, as ICU lists them.
std::vector<std::u16string> AllContractions(const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(ucol_open(locale, &status),
                                                                     ucol_close);
    const std::unique_ptr<USet, decltype(&uset_close)> set(uset_openEmpty(), uset_close);
    ucol_getContractionsAndExpansions(collator.get(), set.get(), nullptr, true, &status);
    EXPECT_TRUE(U_SUCCESS(status)) << locale;
    std::vector<std::u16string> contractions;
    for (std::int32_t item = 0; item < uset_getItemCount(set.get()); ++item) {
        UChar32 first = 0;
        UChar32 last = 0;
        char16_t text[64];
        status = U_ZERO_ERROR;
        const std::int32_t length = uset_getItem(set.get(), item, &first, &last, text, 64, &status);
        if (U_SUCCESS(status) && length >= 2) {
            contractions.emplace_back(text, static_cast<std::size_t>(length));
        }
    }
    return contractions;
}

std::string Hex(const std::u16string& text) {
    std::string hex;
    for (const char16_t c : text) {
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X ", static_cast<unsigned>(c));
        hex += code;
    }
    return hex;
}

TEST(CollationContractions, EveryRunOfWindows1250CharactersThatWeighsTogetherIsNamed) {
    const std::array<char16_t, 256> characters = Windows1250Characters();
    const auto byteOf = [&](char16_t c) {
        return std::find(characters.begin(), characters.end(), c) - characters.begin();
    };
    std::size_t checked = 0;
    for (std::int32_t i = 0; i < ucol_countAvailable(); ++i) {
        const char* locale = ucol_getAvailable(i);
        ASSERT_EQ(setenv("LC_ALL", locale, 1), 0);
        const std::unique_ptr<TPrimaryRanks> ranks = TPrimaryRanks::Of(os::Collation());
        ASSERT_NE(ranks, nullptr) << locale;
        for (const std::u16string& contraction : AllContractions(locale)) {
            if (!std::all_of(contraction.begin(), contraction.end(),
                             [&](char16_t c) { return byteOf(c) < 256; })) {
                continue;
            }
            std::string bytes;
            for (const char16_t c : contraction) {
                bytes += static_cast<char>(byteOf(c));
            }
            ++checked;
            EXPECT_TRUE(ranks->WeighsByContext(bytes, 0)) << locale << ": " << Hex(contraction);
        }
    }
    // The root's middle dot after l and L in every collation, and more in some
    // (Czech "ch", Hungarian "dzs"): a test that saw none would prove nothing.
    EXPECT_GT(checked, 2 * static_cast<std::size_t>(ucol_countAvailable()));
}

// The ranks stand for whole lines' order only where a byte of a higher rank
// outweighs a byte of a lower one whatever follows either: a byte that weighs
// as several characters and begins with the weight of a byte ranked below it
// (ß, "ss", after s) must be marked. Checked for every collation ICU has, for
// each two neighbouring ranks of bytes not marked, with every byte after the
// lower one, alone and followed by a byte of the highest rank.
TEST(CollationRanks, AHigherRankOutweighsALowerWhateverFollowsInEveryCollation) {
    const std::array<char16_t, 256> characters = Windows1250Characters();
    std::size_t marked = 0;
    for (std::int32_t i = 0; i < ucol_countAvailable(); ++i) {
        const char* locale = ucol_getAvailable(i);
        ASSERT_EQ(setenv("LC_ALL", locale, 1), 0);
        const std::unique_ptr<TPrimaryRanks> ranks = TPrimaryRanks::Of(os::Collation());
        ASSERT_NE(ranks, nullptr) << locale;
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<UCollator, decltype(&ucol_close)> primary(ucol_open(locale, &status),
                                                                        ucol_close);
        ucol_setStrength(primary.get(), UCOL_PRIMARY);
        ASSERT_TRUE(U_SUCCESS(status)) << locale;
        // One byte of each rank, of the ranks whose bytes are not marked.
        std::vector<std::optional<unsigned char>> ofRank(256);
        for (unsigned b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            if (ranks->WeighsByContext(byte, 0)) {
                ++marked;
            } else if (ranks->Rank(byte[0]) > 0) {
                ofRank[ranks->Rank(byte[0])] = static_cast<unsigned char>(b);
            }
        }
        // What follows weighs the most where it ends in a byte of the highest rank.
        const auto heaviest = std::find_if(ofRank.rbegin(), ofRank.rend(), [](const auto& b) {
                                  return b;
                              })->value_or(0);
        std::optional<unsigned char> below;
        for (const std::optional<unsigned char>& above : ofRank) {
            if (!above) {
                continue;
            }
            for (unsigned f = 0; below && f < 2 * 256; ++f) {
                const std::size_t size = f < 256 ? 2 : 3;
                const std::string bytes =
                    std::string{static_cast<char>(*below), static_cast<char>(f % 256),
                                static_cast<char>(heaviest)}
                        .substr(0, size);
                if (ranks->WeighsByContext(bytes, 0)) {
                    continue; // a run weighing together: compared whole
                }
                const std::u16string lower = {characters[*below], characters[f % 256],
                                              characters[heaviest]};
                ASSERT_EQ(ucol_strcoll(primary.get(), lower.data(), static_cast<std::int32_t>(size),
                                       &characters[*above], 1),
                          UCOL_LESS)
                    << locale << ": " << Hex(lower.substr(0, size)) << "against "
                    << Hex(std::u16string(1, characters[*above]));
            }
            below = above;
        }
    }
    // ß, …, ™ and more in every collation: a test that saw none proves nothing.
    EXPECT_GT(marked, 2 * static_cast<std::size_t>(ucol_countAvailable()));
}

// The collation reads texts of bytes as it needs them, decoding each as it
// goes: every byte, long shared beginnings (which ICU skips and backs out of
// where a run weighing together begins in them) and texts that end anywhere
// must compare as the texts decoded whole, in every collation ICU has.
TEST(CollationOfBytes, TextsOfBytesCompareAsTheirDecodedTextsInEveryCollation) {
    const std::array<char16_t, 256> characters = Windows1250Characters();
    const auto decoded = [&](const std::string& text) {
        std::u16string out;
        for (const char c : text) {
            out += characters[static_cast<unsigned char>(c)];
        }
        return out;
    };
    const auto sign = [](int order) { return (order > 0) - (order < 0); };
    const std::string shared[] = {"",    "Kowalski Jan ", "Ch",   "c", "l",
                                  "Gro", "a..",           "\xB7", "'", "d"};
    const std::string tails = "hHcCzZsS\xB7lL\xDF\x85\x99\xA2\xB2\xBD\xFF.a\xB9'yY";
    std::mt19937 random(5);
    const auto text = [&] {
        std::string t = shared[random() % std::size(shared)];
        for (std::size_t c = random() % 6; c > 0; --c) {
            t += random() % 2 ? tails[random() % tails.size()] : static_cast<char>(random() % 256);
        }
        return t;
    };
    for (std::int32_t i = 0; i < ucol_countAvailable(); ++i) {
        const char* locale = ucol_getAvailable(i);
        ASSERT_EQ(setenv("LC_ALL", locale, 1), 0);
        const os::Collation collation;
        for (int pair = 0; pair < 2000; ++pair) {
            const std::string a = text();
            const std::string b = random() % 4 ? text() : a + text();
            ASSERT_EQ(sign(collation.Compare(a, b, characters)),
                      sign(collation.Compare(decoded(a), decoded(b))))
                << locale << ": " << testing::PrintToString(a) << " against "
                << testing::PrintToString(b);
        }
    }
}

} // namespace
} // namespace korvan
