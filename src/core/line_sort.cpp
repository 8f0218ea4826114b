#include "line_sort.h"

#include "platform/collation.h"
#include "windows1250.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace korvan {

namespace {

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
// whole lines compared by the collation.
constexpr std::size_t kKeySize = 40;

struct SortEntry {
    std::array<std::uint8_t, kKeySize> key;
    std::uint8_t keySize;
    bool whole; // the key holds every primary weight of the line
    std::uint32_t index;
};

// The primary weight of every Windows-1250 byte as a rank from 1 (0: ignored
// at that level). Characters whose weight depends on their neighbours
// (contractions such as "l·") or that weigh as several characters ("ß" as
// "ss") end a key where they stand.
class PrimaryRanks final {
public:
    explicit PrimaryRanks(const os::PrimaryWeights& weights) {
        const std::array<char16_t, 256> decoded = DecodedBytes();
        for (std::size_t b = 0; b < weights_.size(); ++b) {
            weights_[b].rank = weights.rank[b];
            weights_[b].mark = weights.endsKey[b] ? Mark::EndsKey : Mark::None;
        }
        for (const std::u16string& contraction : weights.contractions) {
            std::string bytes;
            for (const char16_t c : contraction) {
                bytes += static_cast<char>(std::find(decoded.begin(), decoded.end(), c) -
                                           decoded.begin());
            }
            Mark& first = weights_[static_cast<std::uint8_t>(bytes[0])].mark;
            if (first == Mark::None) {
                first = Mark::ContractionStart;
            }
            contractions_.push_back(bytes);
        }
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

// Windows-1250 lines compared decoded.
class LineCollator final {
public:
    int Compare(std::string_view a, std::string_view b) {
        return collation_.Compare(Decode(a, first_), Decode(b, second_));
    }

private:
    static std::u16string_view Decode(std::string_view line, std::u16string& buffer) {
        if (buffer.size() < line.size()) {
            buffer.resize(line.size());
        }
        DecodeWindows1250Into(line, buffer.data());
        return {buffer.data(), line.size()};
    }

    os::Collation collation_;
    std::u16string first_;
    std::u16string second_;
};

// Making the keys costs about as much as ten thousand comparisons (the
// collation lists all its contractions): a short list is sorted by the
// collation alone.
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

// The keys' ranks, or none where the platform cannot tell primary weights.
std::unique_ptr<PrimaryRanks> MakeRanks() {
    const os::Collation collation;
    const std::optional<os::PrimaryWeights> weights = collation.Weights(DecodedBytes());
    return weights ? std::make_unique<PrimaryRanks>(*weights) : nullptr;
}

std::vector<std::uint32_t> OrderWith(const std::vector<std::string_view>& lines,
                                     const PrimaryRanks* ranks) {
    LineCollator collator;
    std::vector<SortEntry> entries(lines.size()); // empty keys: they tell nothing
    for (std::size_t i = 0; i < lines.size(); ++i) {
        entries[i].index = static_cast<std::uint32_t>(i);
        if (ranks != nullptr) {
            ranks->Key(lines[i], entries[i]);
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

} // namespace

class TLineSorter::Ranks final {
public:
    std::unique_ptr<PrimaryRanks> ranks = MakeRanks();
};

TLineSorter::TLineSorter(std::size_t mostLines) {
    if (mostLines >= kLinesWorthKeys) {
        ranks_ = std::async(std::launch::async, [] { return std::make_unique<Ranks>(); });
    }
}

TLineSorter::~TLineSorter() = default;

std::vector<std::uint32_t> TLineSorter::Order(const std::vector<std::string_view>& lines) {
    std::unique_ptr<Ranks> ranks;
    if (ranks_.valid()) {
        ranks = ranks_.get();
    }
    const bool keysPay = lines.size() >= kLinesWorthKeys;
    if (keysPay && ranks == nullptr) {
        ranks = std::make_unique<Ranks>();
    }
    return OrderWith(lines, keysPay ? ranks->ranks.get() : nullptr);
}

void SortLines(std::vector<std::string_view>& lines) {
    std::vector<std::string_view> sorted;
    sorted.reserve(lines.size());
    for (const std::uint32_t index : TLineSorter(0).Order(lines)) {
        sorted.push_back(lines[index]);
    }
    lines = std::move(sorted);
}

} // namespace korvan
