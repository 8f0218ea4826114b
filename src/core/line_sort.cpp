#include "line_sort.h"

#include "platform/clock.h"
#include "windows1250.h"

#include <QLocale>
#include <QString>

#include <unicode/ucol.h>
#include <unicode/uiter.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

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

// The first bytes of a line's sort key. Most lines differ within them, so most
// comparisons are a memcmp; only lines whose prefixes are equal and cut are
// compared in full.
constexpr std::size_t kKeyPrefixSize = 24;

struct SortEntry {
    std::array<std::uint8_t, kKeyPrefixSize> key;
    std::uint8_t keySize; // below kKeyPrefixSize: the whole key
    std::uint32_t index;
};

// Case ignored, accents and Polish letters kept.
class LineCollator final {
public:
    LineCollator() {
        UErrorCode status = U_ZERO_ERROR;
        collator_.reset(ucol_open(CollationLocale().c_str(), &status));
        ucol_setAttribute(collator_.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);
        if (U_FAILURE(status)) {
            throw std::runtime_error("no collator");
        }
    }

    SortEntry Entry(std::string_view line, std::uint32_t index) {
        SortEntry entry{};
        entry.index = index;
        // The key's first bytes come from the line's first characters: decoding
        // those is enough, unless making the key read up to where they end.
        const std::string_view start = line.substr(0, kDecodedForKey);
        if (!KeyPrefix(start, entry) && start.size() < line.size()) {
            KeyPrefix(line, entry);
        }
        return entry;
    }

    int Compare(std::string_view a, std::string_view b) {
        const std::u16string_view first = Decode(a, first_);
        const std::u16string_view second = Decode(b, second_);
        return ucol_strcoll(collator_.get(), first.data(), static_cast<std::int32_t>(first.size()),
                            second.data(), static_cast<std::int32_t>(second.size()));
    }

private:
    static constexpr std::size_t kDecodedForKey = 64;

    // False when making the key read the text to its end.
    bool KeyPrefix(std::string_view line, SortEntry& entry) {
        const std::u16string_view text = Decode(line, first_);
        UCharIterator iterator;
        uiter_setString(&iterator, text.data(), static_cast<std::int32_t>(text.size()));
        std::uint32_t state[2] = {0, 0};
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t size =
            ucol_nextSortKeyPart(collator_.get(), &iterator, state, entry.key.data(),
                                 static_cast<std::int32_t>(kKeyPrefixSize), &status);
        if (U_FAILURE(status)) {
            throw std::runtime_error("no sort key");
        }
        entry.keySize = static_cast<std::uint8_t>(size);
        return iterator.hasNext(&iterator) != 0;
    }

    static std::u16string_view Decode(std::string_view line, std::u16string& buffer) {
        if (buffer.size() < line.size()) {
            buffer.resize(line.size());
        }
        DecodeWindows1250Into(line, buffer.data());
        return {buffer.data(), line.size()};
    }

    std::unique_ptr<UCollator, CollatorCloser> collator_;
    std::u16string first_;
    std::u16string second_;
};

} // namespace

void SortLines(std::vector<std::string_view>& lines) {
    LineCollator collator;
    std::vector<SortEntry> entries;
    entries.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        entries.push_back(collator.Entry(lines[i], static_cast<std::uint32_t>(i)));
    }
    std::stable_sort(entries.begin(), entries.end(), [&](const SortEntry& a, const SortEntry& b) {
        const std::size_t common = std::min(a.keySize, b.keySize);
        if (const int order = std::memcmp(a.key.data(), b.key.data(), common); order != 0) {
            return order < 0;
        }
        if (a.keySize != b.keySize) {
            return a.keySize < b.keySize; // a whole key before the longer one it begins
        }
        if (a.keySize < kKeyPrefixSize) {
            return false; // both whole and equal
        }
        return collator.Compare(lines[a.index], lines[b.index]) < 0;
    });
    std::vector<std::string_view> sorted;
    sorted.reserve(lines.size());
    for (const SortEntry& entry : entries) {
        sorted.push_back(lines[entry.index]);
    }
    lines = std::move(sorted);
}

} // namespace korvan
