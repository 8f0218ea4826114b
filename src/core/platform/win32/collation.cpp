#include "platform/collation.h"

#include "platform/win32/windows_api.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace korvan::os {

// The user's default locale ("pl-PL"): Windows has no variables for it.
std::string CollationLocaleName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) {
        return {};
    }
    return win32::Narrow(name);
}

// The system's own comparison for the user's default locale, as Windows
// programs sort; it tells nothing of single characters, so the sort compares
// whole lines.
struct Collation::State {
    DWORD flags;
    std::u16string first = {}; // room for decoded texts
    std::u16string second = {};
};

Collation::Collation(CollationStrength strength)
    : state_(std::make_unique<State>(State{strength == CollationStrength::Primary
                                               ? DWORD{NORM_IGNORECASE | NORM_IGNORENONSPACE}
                                               : DWORD{NORM_IGNORECASE}})) {}

Collation::~Collation() = default;

int Collation::Compare(std::u16string_view a, std::u16string_view b) const {
    constexpr std::size_t kLongest = std::numeric_limits<int>::max();
    const int result = ::CompareStringEx(
        LOCALE_NAME_USER_DEFAULT, state_->flags, reinterpret_cast<const wchar_t*>(a.data()),
        static_cast<int>(std::min(a.size(), kLongest)), reinterpret_cast<const wchar_t*>(b.data()),
        static_cast<int>(std::min(b.size(), kLongest)), nullptr, nullptr, 0);
    if (result == 0) {
        win32::ThrowLastError("compare");
    }
    return result - CSTR_EQUAL;
}

int Collation::Compare(std::string_view a, std::string_view b,
                       const std::array<char16_t, 256>& characters) const {
    const auto decode = [&](std::string_view text, std::u16string& room) {
        room.resize(text.size());
        std::transform(text.begin(), text.end(), room.begin(),
                       [&](char c) { return characters[static_cast<unsigned char>(c)]; });
        return std::u16string_view(room);
    };
    return Compare(decode(a, state_->first), decode(b, state_->second));
}

void Collation::SortKey(std::u16string_view text, std::string& key) const {
    constexpr std::size_t kLongest = std::numeric_limits<int>::max();
    // The call refuses a length of 0: an empty text is given as one that ends
    // at its terminating 0.
    const wchar_t* const source =
        text.empty() ? L"" : reinterpret_cast<const wchar_t*>(text.data());
    const int sourceSize = text.empty() ? -1 : static_cast<int>(std::min(text.size(), kLongest));
    const auto sortKey = [&] {
        // A sort key is bytes, though the call takes the room for it as wide
        // characters.
        return ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY | state_->flags, source,
                               sourceSize, reinterpret_cast<wchar_t*>(key.data()),
                               static_cast<int>(std::min(key.size(), kLongest)), nullptr, nullptr,
                               0);
    };
    key.resize(std::max(key.capacity(), std::size_t{64}));
    int size = sortKey();
    if (size == 0 && ::GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        key.resize(0);
        const int needed = sortKey();
        if (needed == 0) {
            win32::ThrowLastError("sort key");
        }
        key.resize(static_cast<std::size_t>(needed));
        size = sortKey();
    }
    if (size == 0) {
        win32::ThrowLastError("sort key");
    }
    // The size counts the 0 that ends the key.
    key.resize(static_cast<std::size_t>(size) - 1);
}

bool Collation::TellsCharacters() const {
    return false;
}

std::vector<std::u16string> Collation::Contractions() const {
    return {};
}

} // namespace korvan::os
