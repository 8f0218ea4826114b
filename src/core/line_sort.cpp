#include "line_sort.h"

#include "platform/collation.h"
#include "platform/large_buffer.h"
#include "windows1250.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <system_error>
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

struct SortKey {
    std::array<std::uint8_t, kKeySize> key;
    std::uint8_t keySize;
    bool whole; // the key holds every primary weight of the line
};

// What the sort moves about: the first bytes of a line's key as one number,
// which tells most pairs apart without a look at the key itself, and the line.
struct SortItem {
    std::uint64_t prefix; // the key's first bytes, the first the highest, then zeros
    std::uint32_t index;
    std::uint8_t prefixSize;
};

constexpr std::size_t kPrefixSize = sizeof(SortItem::prefix);

SortItem ItemOf(const SortKey& key, std::uint32_t index) {
    SortItem item{0, index,
                  static_cast<std::uint8_t>(std::min<std::size_t>(key.keySize, kPrefixSize))};
    for (std::size_t i = 0; i < kPrefixSize; ++i) {
        item.prefix = (item.prefix << 8) | (i < item.prefixSize ? key.key[i] : 0);
    }
    return item;
}

// Less or not where the prefixes tell: they differ at a byte both keys hold.
// The zeros after a short key tell nothing, since a key can end before the
// line's weights do.
std::optional<bool> PrefixLess(const SortItem& a, const SortItem& b) {
    if (a.prefix == b.prefix) {
        return std::nullopt;
    }
    const auto firstDifferent = static_cast<std::size_t>(std::countl_zero(a.prefix ^ b.prefix)) / 8;
    if (firstDifferent < a.prefixSize && firstDifferent < b.prefixSize) {
        return a.prefix < b.prefix;
    }
    return std::nullopt;
}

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

    void Key(std::string_view line, SortKey& entry) const {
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

// Making the keys costs about as much as several thousand comparisons (ICU
// builds its table of expansions): a short list is sorted by the collation
// alone.
constexpr std::size_t kLinesWorthKeys = 256;

// Less, equal or greater as far as the keys tell; nullopt where they cannot.
std::optional<bool> KeyLess(const SortKey& a, const SortKey& b) {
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

// Sorts lines [begin, end) with a collator of its own, so that two parts can
// be sorted at once.
class PartSorter final {
public:
    PartSorter(std::span<const std::string_view> lines, std::span<SortKey> keys,
               std::span<SortItem> items, const PrimaryRanks* ranks)
        : lines_(lines), keys_(keys), items_(items), ranks_(ranks) {}

    void Sort(std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            if (ranks_ != nullptr) {
                ranks_->Key(lines_[i], keys_[i]);
            }
            items_[i] = ItemOf(keys_[i], static_cast<std::uint32_t>(i));
        }
        std::sort(items_.begin() + static_cast<std::ptrdiff_t>(begin),
                  items_.begin() + static_cast<std::ptrdiff_t>(end),
                  [this](const SortItem& a, const SortItem& b) { return Less(a, b); });
    }

    // Equal lines keep their file order: the index breaks the tie, which makes
    // the faster unstable sort give the stable order.
    bool Less(const SortItem& a, const SortItem& b) {
        if (const std::optional<bool> less = PrefixLess(a, b)) {
            return *less;
        }
        if (const std::optional<bool> less = KeyLess(keys_[a.index], keys_[b.index])) {
            return *less;
        }
        const int order = collator_.Compare(lines_[a.index], lines_[b.index]);
        return order != 0 ? order < 0 : a.index < b.index;
    }

private:
    std::span<const std::string_view> lines_;
    std::span<SortKey> keys_; // empty keys: they tell nothing
    std::span<SortItem> items_;
    const PrimaryRanks* ranks_;
    LineCollator collator_;
};

// Below this many lines a second thread costs more than it saves.
constexpr std::size_t kLinesWorthTwoThreads = 4096;

std::vector<std::uint32_t> OrderWith(std::span<const std::string_view> lines,
                                     const PrimaryRanks* ranks) {
    // Fresh memory of some megabytes: in large pages, it costs a few page faults.
    std::vector<SortKey, os::LargePageAllocator<SortKey>> keys(lines.size());
    std::vector<SortItem, os::LargePageAllocator<SortItem>> items(lines.size());
    PartSorter sorter(lines, keys, items, ranks);
    std::size_t half = lines.size();
    if (lines.size() >= kLinesWorthTwoThreads) {
        half = lines.size() / 2;
        std::future<void> second;
        try {
            second = std::async(std::launch::async, [&] {
                PartSorter(lines, keys, items, ranks).Sort(half, lines.size());
            });
        } catch (const std::system_error&) {
            PartSorter(lines, keys, items, ranks).Sort(half, lines.size());
        }
        sorter.Sort(0, half);
        if (second.valid()) {
            second.get();
        }
    } else {
        sorter.Sort(0, half);
    }
    // The two sorted halves merged.
    std::vector<std::uint32_t> order;
    order.reserve(items.size());
    std::size_t a = 0;
    std::size_t b = half;
    while (a < half && b < items.size()) {
        order.push_back(sorter.Less(items[b], items[a]) ? items[b++].index : items[a++].index);
    }
    for (; a < half; ++a) {
        order.push_back(items[a].index);
    }
    for (; b < items.size(); ++b) {
        order.push_back(items[b].index);
    }
    return order;
}

} // namespace

class TLineSorter::Ranks final {
public:
    std::unique_ptr<PrimaryRanks> ranks = MakeRanks();
};

TLineSorter::TLineSorter(std::size_t mostLines) : mostLines_(mostLines) {}

TLineSorter::~TLineSorter() = default;

void TLineSorter::Prepare() {
    if (mostLines_ >= kLinesWorthKeys && ranks_ == nullptr) {
        ranks_ = std::make_unique<Ranks>();
    }
}

std::vector<std::uint32_t> TLineSorter::Order(std::span<const std::string_view> lines) {
    const bool keysPay = lines.size() >= kLinesWorthKeys;
    if (keysPay && ranks_ == nullptr) {
        ranks_ = std::make_unique<Ranks>();
    }
    return OrderWith(lines, keysPay ? ranks_->ranks.get() : nullptr);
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
