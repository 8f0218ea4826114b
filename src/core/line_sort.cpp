#include "line_sort.h"

#include "compiler.h"
#include "platform/collation.h"
#include "platform/large_buffer.h"
#include "windows1250.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <numeric>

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

// How many bytes two texts share at their start, eight at a time.
std::size_t CommonStart(std::string_view a, std::string_view b) {
    const std::size_t size = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + sizeof(std::uint64_t) <= size; i += sizeof(std::uint64_t)) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(x ^ y)
                                                                       : std::countl_zero(x ^ y);
            return i + static_cast<std::size_t>(bit) / 8;
        }
    }
    while (i < size && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// The passes of the sort read a little of each of many lines, from all over
// the held lines, and each read would wait on memory in turn: asking for the
// bytes of the line this many items ahead lets those waits overlap.
constexpr std::size_t kPrefetchDistance = 16;

// Asks for the bytes of line from from on, as many as size, within the line.
void PrefetchBytes(std::string_view line, std::size_t from, std::size_t size) {
    constexpr std::size_t kCacheLine = 64;
    const std::size_t end = std::min(line.size(), from + size);
    for (std::size_t at = from; at < end; at += kCacheLine) {
        compiler::Prefetch(line.data() + at);
    }
}

} // namespace

// A byte that weighs as several characters (ß as "ss", … as "...") ranks
// among the single bytes by its first weight and those after it. Where its
// first weight is also that of a byte ranked below it (s), the ranks of the two
// tell nothing of the order of lines holding them ("ßa" comes before "st", but
// "sz" after "ß"): such a byte is marked, and lines holding it are compared
// whole. U+FFFF, which CLDR weighs above every character (to bound prefixes),
// tells it: "s" followed by U+FFFF weighs less than a byte exactly where the
// byte's first weight is higher than that of "s". False where the collation
// does not weigh U+FFFF so.
bool TPrimaryRanks::MarkBytesBeginningAlike(std::array<ByteFacts, 256>& bytes,
                                            const std::array<std::uint8_t, 256>& order,
                                            const std::array<char16_t, 256>& decoded,
                                            const os::Collation& primary) {
    constexpr char16_t kHeaviest = u'\uFFFF';
    // The bytes stand in order of weight: outweighing the last, it outweighs all.
    if (primary.Compare({&kHeaviest, 1}, {&decoded[order.back()], 1}) <= 0) {
        return false;
    }
    std::optional<char16_t> below; // of the highest rank so far not marked
    for (std::size_t i = 0; i < order.size(); ++i) {
        ByteFacts& facts = bytes[order[i]];
        const char16_t character = decoded[order[i]];
        if (facts.rank == 0) {
            continue;
        }
        if (i > 0 && bytes[order[i - 1]].rank == facts.rank) {
            facts.mark = bytes[order[i - 1]].mark;
            continue;
        }
        if (below && primary.Compare(std::u16string{*below, kHeaviest}, {&character, 1}) >= 0) {
            facts.mark = Mark::Expands;
        } else {
            below = character;
        }
    }
    return true;
}

std::unique_ptr<TPrimaryRanks> TPrimaryRanks::Of(const os::Collation& collation) {
    if (!collation.TellsCharacters()) {
        return nullptr;
    }
    std::unique_ptr<TPrimaryRanks> ranks(new TPrimaryRanks);
    std::array<ByteFacts, 256>& bytes = ranks->bytes_;
    const std::array<char16_t, 256> decoded = DecodedBytes();
    const os::Collation primary(os::CollationStrength::Primary);
    const auto compare = [&](std::uint8_t a, std::uint8_t b) {
        return primary.Compare({&decoded[a], 1}, {&decoded[b], 1});
    };
    std::array<std::uint8_t, 256> order{};
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint8_t a, std::uint8_t b) { return compare(a, b) < 0; });
    std::uint8_t rank = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (primary.Compare({&decoded[order[i]], 1}, {}) == 0) {
            continue; // weighs nothing: rank 0
        }
        if (rank == 0 || compare(order[i - 1], order[i]) != 0) {
            ++rank;
        }
        bytes[order[i]].rank = rank;
    }
    if (!MarkBytesBeginningAlike(ranks->bytes_, order, decoded, primary)) {
        return nullptr;
    }
    for (const std::u16string& contraction : collation.Contractions()) {
        std::string text;
        for (const char16_t c : contraction) {
            const auto byte = std::find(decoded.begin(), decoded.end(), c) - decoded.begin();
            if (byte == std::ssize(decoded)) {
                break; // holds a character no line can hold
            }
            text += static_cast<char>(byte);
        }
        if (text.size() != contraction.size()) {
            continue;
        }
        Mark& first = bytes[static_cast<std::uint8_t>(text[0])].mark;
        if (first == Mark::None) {
            first = Mark::ContractionStart;
        }
        ranks->longestContraction_ = std::max(ranks->longestContraction_, text.size());
        ranks->contractions_.push_back(std::move(text));
    }
    return ranks;
}

bool TPrimaryRanks::ContractionAt(std::string_view line, std::size_t position) const {
    const std::string_view rest = line.substr(position);
    return std::any_of(contractions_.begin(), contractions_.end(),
                       [&](const std::string& c) { return rest.starts_with(c); });
}

bool TPrimaryRanks::PartsCleanlyAt(std::string_view line, std::size_t position) const {
    const std::size_t reach = longestContraction_ > 0 ? longestContraction_ - 1 : 0;
    for (std::size_t i = position - std::min(position, reach); i < position; ++i) {
        if (bytes_[static_cast<std::uint8_t>(line[i])].mark != Mark::None) {
            return false;
        }
    }
    return true;
}

std::optional<int> TPrimaryRanks::Compare(std::string_view a, std::string_view b) const {
    // The bytes the lines share weigh the same in both.
    const std::size_t common = CommonStart(a, b);
    if (!PartsCleanlyAt(a, common)) {
        return std::nullopt;
    }
    for (std::size_t i = NextWeighing(a, common), j = NextWeighing(b, common);;
         i = NextWeighing(a, i + 1), j = NextWeighing(b, j + 1)) {
        const bool aEnded = i == a.size();
        const bool bEnded = j == b.size();
        if (aEnded || bEnded) {
            return aEnded == bEnded ? 0 : (aEnded ? -1 : 1);
        }
        if (WeighsByContext(a, i) || WeighsByContext(b, j)) {
            return std::nullopt;
        }
        if (Rank(a[i]) != Rank(b[j])) {
            return Rank(a[i]) < Rank(b[j]) ? -1 : 1;
        }
    }
}

namespace {

// Lines are compared first by their primary weights and only then by accents.
// Most lines differ in the primary weights of their first characters, so each
// line gets those as a key of one number, and most comparisons compare two
// numbers. Lines whose keys are the same, as one customer's are, get the next
// weights as keys, and so on, rather than compared whole again and again.
using Key = std::uint64_t;
constexpr std::size_t kKeySize = sizeof(Key);

// What the sort moves about: a line's key and where its line is.
struct SortItem {
    Key key = 0; // the ranks, the first the highest, then zeros
    std::uint32_t index = 0;
    std::uint32_t next = 0; // where the weights after a Full key begin
    std::uint8_t keySize = 0;
    enum class End : std::uint8_t {
        Line,    // the key holds every primary weight left in the line
        Full,    // more follow, from byte next on
        Context, // a character that weighs by its context: the key tells no more
    } end = End::Line;
};

// The item of a line with the key of its weights from byte from on.
SortItem ItemOf(std::string_view line, std::size_t from, std::uint32_t index,
                const TPrimaryRanks& ranks) {
    SortItem item{.index = index};
    for (std::size_t i = ranks.NextWeighing(line, from); i < line.size();
         i = ranks.NextWeighing(line, i + 1)) {
        if (ranks.WeighsByContext(line, i)) {
            item.end = SortItem::End::Context;
            break;
        }
        if (item.keySize == kKeySize) {
            item.end = SortItem::End::Full;
            item.next = static_cast<std::uint32_t>(i);
            break;
        }
        item.key |= Key{ranks.Rank(line[i])} << (8 * (kKeySize - 1 - item.keySize));
        ++item.keySize;
    }
    return item;
}

// How many ranks two keys share from their start.
std::size_t SharedRanks(const SortItem& a, const SortItem& b) {
    return a.key == b.key ? kKeySize
                          : static_cast<std::size_t>(std::countl_zero(a.key ^ b.key)) / 8;
}

// Less or not as far as the keys tell; nullopt where they cannot.
std::optional<bool> KeyLess(const SortItem& a, const SortItem& b) {
    const std::size_t shared = SharedRanks(a, b);
    if (shared < a.keySize && shared < b.keySize) {
        return a.key < b.key;
    }
    // One line's primary weights all stand at the start of the other's.
    if (a.keySize < b.keySize && a.end == SortItem::End::Line) {
        return true;
    }
    if (b.keySize < a.keySize && b.end == SortItem::End::Line) {
        return false;
    }
    return std::nullopt;
}

// Windows-1250 lines compared decoded.
class LineCollator final {
public:
    const os::Collation& Collation() const { return collation_; }

    int Compare(std::string_view a, std::string_view b) const {
        return collation_.Compare(a, b, characters_);
    }

    // The line's sort key, valid until the next call.
    std::string_view SortKey(std::string_view line) {
        if (decoded_.size() < line.size()) {
            decoded_.resize(line.size());
        }
        DecodeWindows1250Into(line, decoded_.data());
        collation_.SortKey({decoded_.data(), line.size()}, key_);
        return key_;
    }

private:
    os::Collation collation_;
    std::array<char16_t, 256> characters_ = DecodedBytes();
    std::u16string decoded_;
    std::string key_;
};

// The item of a line with the key of its sort key's bytes from from on.
SortItem ItemOfSortKey(std::string_view sortKey, std::size_t from, std::uint32_t index) {
    SortItem item{.index = index};
    const std::size_t size = from < sortKey.size() ? std::min(kKeySize, sortKey.size() - from) : 0;
    for (std::size_t i = 0; i < size; ++i) {
        item.key |= Key{static_cast<std::uint8_t>(sortKey[from + i])} << (8 * (kKeySize - 1 - i));
    }
    item.keySize = static_cast<std::uint8_t>(size);
    if (from + size < sortKey.size()) {
        item.end = SortItem::End::Full;
        item.next = static_cast<std::uint32_t>(from + size);
    }
    return item;
}

// Sorts lines by keys of the ranks of their bytes where the platform tells
// them, else of the platform's sort keys, and by the collation where the keys
// cannot tell.
class LineSorter final {
public:
    explicit LineSorter(TSortKeys keys)
        : ranks_(keys == TSortKeys::Ranks ? TPrimaryRanks::Of(collator_.Collation()) : nullptr) {}

    std::vector<std::uint32_t> Order(std::span<const std::string_view> lines) {
        lines_ = lines;
        // In large pages, as the kept lines are: a large export's items take
        // megabytes, which cost more to touch page by page than to sort.
        const os::LargeBuffer room(lines.size() * sizeof(SortItem));
        const std::span<SortItem> items(static_cast<SortItem*>(room.Data()), lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::construct_at(&items[i], SortItem{.index = static_cast<std::uint32_t>(i)});
        }
        if (ranks_) {
            // Ranks are cheap to read: the first keys start at the start.
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (i + kPrefetchDistance < items.size()) {
                    PrefetchBytes(lines[i + kPrefetchDistance], 0, 1);
                }
                items[i] = ItemOf(lines[i], 0, items[i].index, *ranks_);
            }
        } else if (!items.empty()) {
            KeySortKeysPastShared(items);
        }
        SortByKeys(items);
        std::vector<std::uint32_t> order(items.size());
        std::transform(items.begin(), items.end(), order.begin(),
                       [](const SortItem& item) { return item.index; });
        return order;
    }

private:
    // Sorts the items by their keys, then puts right the runs of lines whose
    // keys are the same. A key that stopped at a character weighing by its
    // context tells little (nothing, where that character comes first): such
    // lines are sorted apart and each put in its place among the others by
    // binary search, rather than making a run of every line its key begins.
    void SortByKeys(std::span<SortItem> items) {
        const auto told = std::partition(items.begin(), items.end(), [](const SortItem& item) {
            return item.end != SortItem::End::Context;
        });
        const std::size_t toldCount = static_cast<std::size_t>(told - items.begin());
        SortToldByKeys(items.first(toldCount));
        const std::span<SortItem> untold = items.subspan(toldCount);
        std::sort(untold.begin(), untold.end(),
                  [this](const SortItem& a, const SortItem& b) { return Less(a, b); });
        MergeUntold(items, toldCount);
    }

    // Asks for the whole line of an item that shares its key with a neighbour:
    // its run's lines are compared whole to tell whether they are the same.
    void PrefetchIfInRun(std::span<const SortItem> items, std::size_t i) const {
        const bool inRun = (i > 0 && items[i - 1].key == items[i].key) ||
                           (i + 1 < items.size() && items[i + 1].key == items[i].key);
        if (inRun) {
            const std::string_view line = lines_[items[i].index];
            PrefetchBytes(line, 0, line.size());
        }
    }

    // Items whose keys all tell what they hold.
    void SortToldByKeys(std::span<SortItem> items) {
        // Equal keys stay in file order: a run of the same line is then in its
        // order already, and the lines of a run are read in the order they
        // lie in memory.
        std::sort(items.begin(), items.end(), [](const SortItem& a, const SortItem& b) {
            return a.key != b.key ? a.key < b.key : a.index < b.index;
        });
        std::size_t prefetched = 0;
        for (std::size_t i = 0; i < items.size();) {
            const SortItem first = items[i];
            std::size_t end = i + 1;
            bool allFull = first.end == SortItem::End::Full;
            while (end < items.size() && items[end].key == first.key) {
                allFull = allFull && items[end].end == SortItem::End::Full;
                ++end;
            }
            // Of a long run only the start is asked for: it is seldom all one line,
            // and the comparison stops at the first that differs.
            const std::size_t prefetchEnd =
                std::min({end, i + kPrefetchDistance, items.size()}) + kPrefetchDistance;
            for (; prefetched < std::min(prefetchEnd, items.size()); ++prefetched) {
                PrefetchIfInRun(items, prefetched);
            }
            const std::span<SortItem> run = items.subspan(i, end - i);
            const auto sameLine = [&](const SortItem& item) {
                return lines_[item.index] == lines_[run.front().index];
            };
            // A run of the same line, as one customer's recurring invoices
            // make, is in file order already.
            if (run.size() > 1 && !std::all_of(run.begin(), run.end(), sameLine)) {
                if (allFull) {
                    KeyPastShared(run);
                    SortByKeys(run);
                } else {
                    std::sort(run.begin(), run.end(),
                              [this](const SortItem& a, const SortItem& b) { return Less(a, b); });
                }
            }
            i = end;
        }
    }

    // Merges the sorted items from toldCount on into the sorted ones before,
    // from the back: the last goes after every earlier item not less than it,
    // found by binary search, and only the few after toldCount need room apart.
    // The lines are compared whole: the keys of the ones before may have been
    // made from further in, for the runs they were sorted in.
    void MergeUntold(std::span<SortItem> items, std::size_t toldCount) {
        const std::vector<SortItem> untold(items.begin() + static_cast<std::ptrdiff_t>(toldCount),
                                           items.end());
        auto end = items.end();
        auto toldEnd = items.begin() + static_cast<std::ptrdiff_t>(toldCount);
        for (std::size_t u = untold.size(); u-- > 0;) {
            const SortItem& item = untold[u];
            const auto place = std::lower_bound(
                items.begin(), toldEnd, item,
                [this](const SortItem& a, const SortItem& b) { return LinesLess(a, b); });
            end = std::move_backward(place, toldEnd, end);
            toldEnd = place;
            *--end = item;
        }
    }

    // Gives a run of lines with the same keys their next keys, from past what
    // they all share (as one customer's long name), read once rather than key
    // by key, and not before where their keys ended.
    void KeyPastShared(std::span<SortItem> run) {
        if (!ranks_) {
            KeySortKeysPastShared(run);
            return;
        }
        const std::size_t from = SharedBytes(run);
        const auto keyFrom = [from](const SortItem& item) {
            return std::max<std::size_t>(from, item.next);
        };
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (i + kPrefetchDistance < run.size()) {
                const SortItem& ahead = run[i + kPrefetchDistance];
                PrefetchBytes(lines_[ahead.index], keyFrom(ahead), 1);
            }
            run[i] = ItemOf(lines_[run[i].index], keyFrom(run[i]), run[i].index, *ranks_);
        }
    }

    // The bytes the lines share, which weigh the same in each; 0 where that
    // is not sure.
    std::size_t SharedBytes(std::span<const SortItem> run) const {
        const std::string_view first = lines_[run.front().index];
        std::size_t shared = first.size();
        for (std::size_t i = 0; i < run.size(); ++i) {
            // What is still shared is compared: one customer's name and address
            // take some 200 bytes.
            constexpr std::size_t kMostAsked = 256;
            if (i + kPrefetchDistance < run.size()) {
                PrefetchBytes(lines_[run[i + kPrefetchDistance].index], 0,
                              std::min(shared, kMostAsked));
            }
            shared = std::min(shared, CommonStart(first, lines_[run[i].index]));
        }
        // Lines alike up to their next keys all continue from the same byte.
        if (shared <= run.front().next || !ranks_->PartsCleanlyAt(first, shared)) {
            return 0;
        }
        return shared;
    }

    // The same for sort keys, whose shared bytes are found as the keys are
    // made: each line's sort key is made about once, and again only for the
    // lines before the last that shortened what they share.
    void KeySortKeysPastShared(std::span<SortItem> run) {
        // Where the run's keys ended: the same for every line of the run.
        const std::size_t least = run.front().next;
        const std::string first(collator_.SortKey(lines_[run.front().index]));
        std::size_t shared = first.size();
        std::size_t madeFromShared = 0; // the items from here on start at shared
        const auto keyFrom = [&](SortItem& item, std::string_view key) {
            item = ItemOfSortKey(key, std::max(shared, least), item.index);
        };
        for (std::size_t i = 0; i < run.size(); ++i) {
            const std::string_view key = collator_.SortKey(lines_[run[i].index]);
            if (const std::size_t common = CommonStart(first, key); common < shared) {
                shared = common;
                madeFromShared = i;
            }
            keyFrom(run[i], key);
        }
        for (SortItem& item : run.first(madeFromShared)) {
            keyFrom(item, collator_.SortKey(lines_[item.index]));
        }
    }

    // Equal lines keep their file order: the index breaks the tie, which makes
    // the faster unstable sort give the stable order.
    bool Less(const SortItem& a, const SortItem& b) {
        if (const std::optional<bool> less = KeyLess(a, b)) {
            return *less;
        }
        return LinesLess(a, b);
    }

    // The same by the lines alone, whatever their keys.
    bool LinesLess(const SortItem& a, const SortItem& b) {
        // One customer's recurring invoices: the same line many times.
        const std::string_view lineA = lines_[a.index];
        const std::string_view lineB = lines_[b.index];
        if (lineA == lineB) {
            return a.index < b.index;
        }
        // Lines that begin alike, as one customer's do: the primary weights
        // after the key, from where the bytes part, tell most of them apart.
        if (ranks_) {
            if (const std::optional<int> order = ranks_->Compare(lineA, lineB); order && *order) {
                return *order < 0;
            }
        }
        const int order = collator_.Compare(lineA, lineB);
        return order != 0 ? order < 0 : a.index < b.index;
    }

    LineCollator collator_;
    std::unique_ptr<TPrimaryRanks> ranks_;
    std::span<const std::string_view> lines_;
};

} // namespace

std::vector<std::uint32_t> SortOrder(std::span<const std::string_view> lines, TSortKeys keys) {
    return LineSorter(keys).Order(lines);
}

struct TLineSorter::State {
    explicit State(TSortKeys keys) : sorter(keys) {}
    LineSorter sorter;
};

TLineSorter::TLineSorter(TSortKeys keys) : state_(std::make_unique<State>(keys)) {}

TLineSorter::~TLineSorter() = default;

std::vector<std::uint32_t> TLineSorter::Order(std::span<const std::string_view> lines) {
    return state_->sorter.Order(lines);
}

} // namespace korvan
