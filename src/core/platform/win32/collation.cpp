#include "platform/collation.h"

#include "platform/win32/windows_api.h"

#include <limits>

namespace korvan::os {

// The system's own comparison for the user's default locale, as Windows
// programs sort; it tells nothing of single characters, so the sort compares
// whole lines.
struct Collation::State {};

Collation::Collation() = default;

Collation::~Collation() = default;

int Collation::Compare(std::u16string_view a, std::u16string_view b) const {
    constexpr std::size_t kLongest = std::numeric_limits<int>::max();
    const int result = ::CompareStringEx(
        LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE, reinterpret_cast<const wchar_t*>(a.data()),
        static_cast<int>(std::min(a.size(), kLongest)), reinterpret_cast<const wchar_t*>(b.data()),
        static_cast<int>(std::min(b.size(), kLongest)), nullptr, nullptr, 0);
    if (result == 0) {
        win32::ThrowLastError("compare");
    }
    return result - CSTR_EQUAL;
}

std::optional<PrimaryWeights> Collation::Weights(const std::array<char16_t, 256>&) const {
    return std::nullopt;
}

} // namespace korvan::os
