#include "line_sort.h"

#include "platform/clock.h"
#include "windows1250.h"

#include <QLocale>
#include <QString>

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korvan {

namespace {

// Qt's own system locale lets LANG override LC_COLLATE, so the POSIX order is
// followed here. In the C locale our users expect Polish order, not code points.
std::string CollationLocale() {
    const std::string name = os::CollationLocaleName();
    QLocale locale(QLocale::Polish, QLocale::Poland);
    if (!name.empty() && name != "C" && name != "POSIX") {
        const QLocale named(QString::fromStdString(name));
        if (named.language() != QLocale::C) {
            locale = named;
        }
    }
    return locale.bcp47Name().replace(u'-', u'_').toStdString();
}

struct CollatorCloser {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

struct SetCloser {
    void operator()(USet* set) const { uset_close(set); }
};

Collator OpenCollator(const std::string& locale, UColAttributeValue strength) {
    UErrorCode status = U_ZERO_ERROR;
    Collator collator(ucol_open(locale.c_str(), &status));
    ucol_setAttribute(collator.get(), UCOL_STRENGTH, strength, &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("no collator for " + locale);
    }
    return collator;
}

std::array<char16_t, 256> DecodedBytes() {
    std::array<char16_t, 256> decoded{};
    for (unsigned b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        DecodeWindows1250Into(std::string_view(&c, 1), &decoded[b]);
    }
    return decoded;
}

// Lines are compared first by their primary weights (letters, case and accents
// aside) and only then by accents. Most lines differ in the primary weights of
// their first characters, so each line gets those as a short key, and most
// comparisons are a memcmp of keys. Only where the keys cannot tell are the
// whole lines compared by the collator.
constexpr std::size_t kKeySize = 40;

struct SortEntry {
    std::array<std::uint8_t, kKeySize> key;
    std::uint8_t keySize;
    bool whole; // the key holds every primary weight of the line
    std::uint32_t index;
};

// The primary weight of every Windows-1250 character under the collator, as a
// rank from 1 (0: ignored at that level). Characters whose weight depends on
// their neighbours (contractions such as "l·") or that weigh as several
// characters ("ß" as "ss") end a key where they stand.
class PrimaryRanks final {
public:
    PrimaryRanks(const std::string& locale, const UCollator* collator) {
        RankCharacters(OpenCollator(locale, UCOL_PRIMARY).get());
        MarkContextualCharacters(collator);
    }

    void Key(std::string_view line, SortEntry& entry) const {
        entry.keySize = 0;
        entry.whole = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const ByteWeight weight = weights_[static_cast<std::uint8_t>(line[i])];
            if (weight.mark != Mark::None &&
                (weight.mark == Mark::EndsKey || ContractionAt(line, i))) {
                return;
            }
            if (weight.rank == 0) {
                continue;
            }
            if (entry.keySize == kKeySize) {
                return;
            }
            entry.key[entry.keySize++] = weight.rank;
        }
        entry.whole = true;
    }

private:
    void RankCharacters(const UCollator* primary) {
        const std::array<char16_t, 256> decoded = DecodedBytes();
        std::array<std::uint8_t, 256> order{};
        std::iota(order.begin(), order.end(), 0);
        const auto compare = [&](std::uint8_t a, std::uint8_t b) {
            return ucol_strcoll(primary, &decoded[a], 1, &decoded[b], 1);
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint8_t a, std::uint8_t b) { return compare(a, b) < 0; });
        std::uint8_t rank = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const char16_t c = decoded[order[i]];
            if (ucol_strcoll(primary, &c, 1, nullptr, 0) == 0) {
                weights_[order[i]].rank = 0; // ignorable
                continue;
            }
            if (rank == 0 || compare(order[i - 1], order[i]) != 0) {
                ++rank;
            }
            weights_[order[i]].rank = rank;
        }
    }

    void MarkContextualCharacters(const UCollator* collator) {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<USet, SetCloser> contractions(uset_openEmpty());
        const std::unique_ptr<USet, SetCloser> expansions(uset_openEmpty());
        ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), true,
                                          &status);
        if (U_FAILURE(status)) {
            throw std::runtime_error("no collation data");
        }
        const std::array<char16_t, 256> decoded = DecodedBytes();
        // An accented letter expands to its base letter's weight and an accent
        // that weighs nothing at this level: it weighs as one character as long
        // as some character of its rank does not expand at all.
        std::array<bool, 256> rankWeighsOne{};
        for (unsigned b = 0; b < 256; ++b) {
            if (uset_contains(expansions.get(), decoded[b]) == 0) {
                rankWeighsOne[weights_[b].rank] = true;
            }
        }
        for (unsigned b = 0; b < 256; ++b) {
            if (!rankWeighsOne[weights_[b].rank] ||
                uset_contains(contractions.get(), decoded[b]) != 0) {
                weights_[b].mark = Mark::EndsKey;
            }
        }
        // Contractions made only of characters a line can hold.
        const std::int32_t items = uset_getItemCount(contractions.get());
        for (std::int32_t item = 0; item < items; ++item) {
            char16_t text[64];
            status = U_ZERO_ERROR;
            const std::int32_t length =
                uset_getItem(contractions.get(), item, nullptr, nullptr, text, 64, &status);
            if (U_FAILURE(status) || length < 2) {
                continue;
            }
            std::string bytes;
            for (std::int32_t i = 0; i < length; ++i) {
                const auto* found = std::find(decoded.begin(), decoded.end(), text[i]);
                if (found == decoded.end()) {
                    bytes.clear();
                    break;
                }
                bytes += static_cast<char>(found - decoded.begin());
            }
            if (!bytes.empty()) {
                Mark& first = weights_[static_cast<std::uint8_t>(bytes[0])].mark;
                if (first == Mark::None) {
                    first = Mark::ContractionStart;
                }
                contractions_.push_back(bytes);
            }
        }
    }

    bool ContractionAt(std::string_view line, std::size_t position) const {
        const std::string_view rest = line.substr(position);
        return std::any_of(contractions_.begin(), contractions_.end(),
                           [&](const std::string& c) { return rest.starts_with(c); });
    }

    enum class Mark : std::uint8_t { None, ContractionStart, EndsKey };
    struct ByteWeight {
        std::uint8_t rank = 0;
        Mark mark = Mark::None;
    };

    std::array<ByteWeight, 256> weights_{};
    std::vector<std::string> contractions_;
};

// Case ignored, accents and Polish letters kept.
class LineCollator final {
public:
    explicit LineCollator(const std::string& locale)
        : collator_(OpenCollator(locale, UCOL_SECONDARY)) {}

    const UCollator* Get() const { return collator_.get(); }

    int Compare(std::string_view a, std::string_view b) {
        const std::u16string_view first = Decode(a, first_);
        const std::u16string_view second = Decode(b, second_);
        return ucol_strcoll(collator_.get(), first.data(), static_cast<std::int32_t>(first.size()),
                            second.data(), static_cast<std::int32_t>(second.size()));
    }

private:
    static std::u16string_view Decode(std::string_view line, std::u16string& buffer) {
        if (buffer.size() < line.size()) {
            buffer.resize(line.size());
        }
        DecodeWindows1250Into(line, buffer.data());
        return {buffer.data(), line.size()};
    }

    Collator collator_;
    std::u16string first_;
    std::u16string second_;
};

// Making the keys costs about as much as ten thousand comparisons (the
// collator lists all its contractions): a short list is sorted by the
// collator alone.
constexpr std::size_t kLinesWorthKeys = 256;

// Less, equal or greater as far as the keys tell; nullopt where they cannot.
std::optional<bool> KeyLess(const SortEntry& a, const SortEntry& b) {
    const std::size_t common = std::min(a.keySize, b.keySize);
    if (const int order = std::memcmp(a.key.data(), b.key.data(), common); order != 0) {
        return order < 0;
    }
    // One line's primary weights all stand at the start of the other's.
    if (a.keySize < b.keySize && a.whole) {
        return true;
    }
    if (b.keySize < a.keySize && b.whole) {
        return false;
    }
    return std::nullopt;
}

} // namespace

std::vector<std::uint32_t> SortedOrder(const std::vector<std::string_view>& lines) {
    const std::string locale = CollationLocale();
    LineCollator collator(locale);
    std::vector<SortEntry> entries(lines.size()); // empty keys: they tell nothing
    for (std::size_t i = 0; i < lines.size(); ++i) {
        entries[i].index = static_cast<std::uint32_t>(i);
    }
    if (lines.size() >= kLinesWorthKeys) {
        const PrimaryRanks ranks(locale, collator.Get());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ranks.Key(lines[i], entries[i]);
        }
    }
    // Equal lines keep their file order: the index breaks the tie, which makes
    // the faster unstable sort give the stable order.
    std::sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        if (const std::optional<bool> less = KeyLess(a, b)) {
            return *less;
        }
        const int order = collator.Compare(lines[a.index], lines[b.index]);
        return order != 0 ? order < 0 : a.index < b.index;
    });
    std::vector<std::uint32_t> order;
    order.reserve(entries.size());
    for (const SortEntry& entry : entries) {
        order.push_back(entry.index);
    }
    return order;
}

void SortLines(std::vector<std::string_view>& lines) {
    std::vector<std::string_view> sorted;
    sorted.reserve(lines.size());
    for (const std::uint32_t index : SortedOrder(lines)) {
        sorted.push_back(lines[index]);
    }
    lines = std::move(sorted);
}

} // namespace korvan
