#include "platform/collation.h"

#include "platform/win32/windows_api.h"

#include <limits>

namespace korvan::os {

// The system's own comparison for the user's default locale, as Windows
// programs sort; it tells nothing of single characters, so the sort compares
// whole lines.
struct Collation::State {
    DWORD flags;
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

bool Collation::TellsCharacters() const {
    return false;
}

bool Collation::Expands(char16_t) const {
    return true;
}

std::vector<std::u16string> Collation::Contractions() const {
    return {};
}

} // namespace korvan::os
