/*
 * Orders texts by an ICU collator that a Collation opens once, in its constructor, for the locale
 * the environment names, and keeps until it is destroyed. Comparing, making sort keys and listing
 * contractions then go through that collator, with the ICU functions reached through Icu(). UTF-16
 * texts are handed over whole, while texts of single bytes are wrapped in iterators that decode a
 * byte when ICU asks for it. ICU functions that take a status do nothing when it already holds a
 * failure, so it starts out as U_ZERO_ERROR and is reset before a retry.
 */
#include "platform/collation.h"

#include "platform/posix/icu_library.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace korvan::os {

// A variable that is set but empty counts as unset: with LC_ALL="" and LANG="cs_CZ.UTF-8" the
// result is "cs_CZ".
std::string CollationLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            const std::string name = value;
            // Cuts at whichever of the two signs comes first; with neither, find_first_of gives
            // npos and the whole name stays.
            return name.substr(0, name.find_first_of(".@"));
        }
    }
    return {};
}

using posix::Icu;

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed open closes nothing.
struct CollatorCloser {
    void operator()(UCollator* collator) const { Icu().close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorCloser>;

struct SetCloser {
    void operator()(USet* set) const { Icu().setClose(set); }
};
using Set = std::unique_ptr<USet, SetCloser>;

bool IsKnownLanguage(const char* language) {
    // ICU ends this list with a null pointer instead of giving a count.
    for (const char* const* known = Icu().getISOLanguages(); *known != nullptr; ++known) {
        if (std::strcmp(*known, language) == 0) {
            return true;
        }
    }
    return false;
}

// The POSIX order of variables is followed (LANG never overrides LC_COLLATE).
// In the C locale, or one ICU cannot name, our users expect Polish order, not
// code points.
std::string CollationLocale() {
    // The encoding is already gone, so "C.UTF-8" arrives as "C" and exact comparisons are enough.
    std::string name = CollationLocaleName();
    if (name.empty() || name == "C" || name == "POSIX") {
        return "pl_PL";
    }
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    Icu().getLanguage(name.c_str(), language, sizeof language, &status);
    // ICU opens a collator even for a language it has no data for, falling back with a mere
    // warning, so the language has to be checked before the name is used.
    if (U_FAILURE(status) || !IsKnownLanguage(language)) {
        return "pl_PL";
    }
    return name;
}

Collator OpenCollator(const std::string& locale, UColAttributeValue strength) {
    UErrorCode status = U_ZERO_ERROR;
    Collator collator(Icu().open(locale.c_str(), &status));
    // A failed open leaves its error in status, which makes this call do nothing; the one check
    // below therefore covers both calls.
    Icu().setAttribute(collator.get(), UCOL_STRENGTH, strength, &status);
    if (U_FAILURE(status)) {
        throw std::runtime_error("no collator for " + locale);
    }
    return collator;
}

int Compare(const UCollator* collator, std::u16string_view a, std::u16string_view b) {
    // The views need no terminating 0, as their lengths go along; ICU counts them in 32 bits.
    return Icu().strcoll(collator, a.data(), static_cast<std::int32_t>(a.size()), b.data(),
                         static_cast<std::int32_t>(b.size()));
}

// A text of single bytes as ICU iterates over text, each byte decoded as it is
// read: ICU's comparison stops where the order is plain, and decoding two
// whole lines first took longer than comparing them.
struct ByteText {
    // Both pointers are borrowed: the bytes and the table must outlive any iterator over this
    // text.
    const char* bytes;
    const std::array<char16_t, 256>* characters;
};

UChar32 CharacterAt(const UCharIterator* iterator, std::int32_t index) {
    const auto& text = *static_cast<const ByteText*>(iterator->context);
    // Where char is signed, byte 0xB3 would index the table at -77 without the cast.
    return (*text.characters)[static_cast<unsigned char>(text.bytes[index])];
}

// The iterator covers its text from 0 to the end, so limit and length are the same place, as are
// start and zero.
std::int32_t IndexFrom(const UCharIterator* iterator, UCharIteratorOrigin origin) {
    switch (origin) {
    case UITER_CURRENT:
        return iterator->index;
    case UITER_LIMIT:
    case UITER_LENGTH:
        return iterator->length;
    case UITER_START:
    case UITER_ZERO:
        break;
    }
    return 0;
}

// The iterator keeps the address of text, which must therefore stay in place while it is used. One
// byte is one UTF-16 unit, so indexes and lengths count bytes. The callbacks capture nothing, as
// ICU takes plain function pointers; what they need is in the iterator.
UCharIterator IteratorOver(const ByteText& text, std::size_t size) {
    UCharIterator iterator{};
    iterator.context = &text;
    iterator.length = static_cast<std::int32_t>(size);
    iterator.limit = iterator.length;
    iterator.getIndex = [](UCharIterator* it, UCharIteratorOrigin origin) {
        return IndexFrom(it, origin);
    };
    iterator.move = [](UCharIterator* it, std::int32_t delta, UCharIteratorOrigin origin) {
        // Added in 64 bits so that a large delta cannot overflow, then held within the text: from
        // index 3 of 5, a delta of 4 gives 7 and ends at 5.
        const std::int64_t index = std::int64_t{IndexFrom(it, origin)} + delta;
        it->index = static_cast<std::int32_t>(std::clamp<std::int64_t>(index, 0, it->length));
        return it->index;
    };
    iterator.hasNext = [](UCharIterator* it) -> UBool {
        return static_cast<UBool>(it->index < it->length);
    };
    iterator.hasPrevious = [](UCharIterator* it) -> UBool {
        return static_cast<UBool>(it->index > 0);
    };
    iterator.current = [](UCharIterator* it) -> UChar32 {
        return it->index < it->length ? CharacterAt(it, it->index) : U_SENTINEL;
    };
    iterator.next = [](UCharIterator* it) -> UChar32 {
        return it->index < it->length ? CharacterAt(it, it->index++) : U_SENTINEL;
    };
    iterator.previous = [](UCharIterator* it) -> UChar32 {
        // Steps back before reading, where next reads before stepping, so next followed by
        // previous gives the same character twice.
        return it->index > 0 ? CharacterAt(it, --it->index) : U_SENTINEL;
    };
    iterator.reservedFn = [](UCharIterator*, std::int32_t) -> std::int32_t { return 0; };
    iterator.getState = [](const UCharIterator* it) {
        // The index is the whole state, since context and length stay fixed.
        return static_cast<std::uint32_t>(it->index);
    };
    iterator.setState = [](UCharIterator* it, std::uint32_t state, UErrorCode* status) {
        if (U_FAILURE(*status)) {
            return;
        }
        // A state equal to the length is valid: it is the position after the last character.
        if (state > static_cast<std::uint32_t>(it->length)) {
            *status = U_INDEX_OUTOFBOUNDS_ERROR;
        } else {
            it->index = static_cast<std::int32_t>(state);
        }
    };
    return iterator;
}

// The root collation's only runs of Windows-1250 characters that weigh
// together: the middle dot after l or L, as in Catalan. Asking ICU for every
// contraction of a collation costs milliseconds (some 1,200 of them, nearly all
// in other scripts); its tailoring names only its own.
constexpr std::u16string_view kRootContractions[] = {u"l\u00B7", u"L\u00B7"};

// Texts of two or more characters that the collation's tailoring or its root
// makes weigh together.
std::vector<std::u16string> Contractions(const UCollator* collator) {
    std::vector<std::u16string> contractions(std::begin(kRootContractions),
                                             std::end(kRootContractions));
    UErrorCode status = U_ZERO_ERROR;
    const Set tailored(Icu().getTailoredSet(collator, &status));
    if (U_FAILURE(status)) {
        throw std::runtime_error("no collation data");
    }
    const std::int32_t items = Icu().setGetItemCount(tailored.get());
    for (std::int32_t item = 0; item < items; ++item) {
        // Single characters and ranges of them come back with length 0.
        UChar32 first = 0;
        UChar32 last = 0;
        // A new buffer for each item, as the one before may have been moved into the result.
        std::u16string text(64, u'\0');
        status = U_ZERO_ERROR;
        std::int32_t length = Icu().setGetItem(tailored.get(), item, &first, &last, text.data(),
                                               static_cast<std::int32_t>(text.size()), &status);
        // The length returned is then the one needed: for a run of 70 units the first call reports
        // 70, and the second fills a buffer of exactly that size. A missing terminator is only a
        // warning to ICU.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(static_cast<std::size_t>(length));
            status = U_ZERO_ERROR;
            length =
                Icu().setGetItem(tailored.get(), item, &first, &last, text.data(), length, &status);
        }
        if (U_FAILURE(status)) {
            throw std::runtime_error("no collation data");
        }
        if (length >= 2) {
            // Drops the unused zeros: "ch" shrinks the buffer from 64 units to 2.
            text.resize(static_cast<std::size_t>(length));
            contractions.push_back(std::move(text));
        }
    }
    return contractions;
}

// ICU's default strength, tertiary, would count case as well.
UColAttributeValue IcuStrength(CollationStrength strength) {
    return strength == CollationStrength::Primary ? UCOL_PRIMARY : UCOL_SECONDARY;
}

} // namespace

struct Collation::State {
    Collator collator;
};

Collation::Collation(CollationStrength strength)
    : state_(
          std::make_unique<State>(State{OpenCollator(CollationLocale(), IcuStrength(strength))})) {}

// Defined here, where State is complete, because unique_ptr must be able to delete it.
Collation::~Collation() = default;

int Collation::Compare(std::u16string_view a, std::u16string_view b) const {
    // Qualified because the member functions of the same name hide the free one.
    return os::Compare(state_->collator.get(), a, b);
}

int Collation::Compare(std::string_view a, std::string_view b,
                       const std::array<char16_t, 256>& characters) const {
    const ByteText textA{a.data(), &characters};
    const ByteText textB{b.data(), &characters};
    UCharIterator iteratorA = IteratorOver(textA, a.size());
    UCharIterator iteratorB = IteratorOver(textB, b.size());
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        Icu().strcollIter(state_->collator.get(), &iteratorA, &iteratorB, &status);
    if (status == U_MEMORY_ALLOCATION_ERROR) {
        throw std::bad_alloc();
    }
    if (U_FAILURE(status)) {
        throw std::runtime_error("no collation data");
    }
    // ICU's results are -1, 0 and 1, which fit the sign the caller expects.
    return order;
}

void Collation::SortKey(std::u16string_view text, std::string& key) const {
    const auto sortKey = [&] {
        return Icu().getSortKey(
            state_->collator.get(), text.data(), static_cast<std::int32_t>(text.size()),
            reinterpret_cast<std::uint8_t*>(key.data()), static_cast<std::int32_t>(key.size()));
    };
    // Offers the memory the string already has, so a key reused from text to text seldom needs a
    // second call.
    key.resize(key.capacity());
    auto size = static_cast<std::size_t>(sortKey());
    // ICU returns the full size even when the key did not fit: with room for 15 bytes and a key of
    // 40, the string grows to 40, the second call fills it, and 39 remain without the final 0.
    if (size > key.size()) {
        key.resize(size);
        size = static_cast<std::size_t>(sortKey());
    }
    // The size counts the 0 that ends the key.
    key.resize(size > 0 ? size - 1 : 0);
}

bool Collation::TellsCharacters() const {
    return true;
}

std::vector<std::u16string> Collation::Contractions() const {
    return os::Contractions(state_->collator.get());
}

} // namespace korvan::os
