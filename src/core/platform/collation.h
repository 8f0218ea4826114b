#pragma once

// The user's own order of texts: the collation of their locale, case ignored,
// accents and Polish letters kept.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::os {

// What short sort keys need to know of a set of single characters at the
// primary level (letters, case and accents aside).
struct PrimaryWeights {
    // Each character's rank in primary order from 1; 0 where it weighs nothing.
    std::array<std::uint8_t, 256> rank{};
    // Characters whose weight depends on their neighbours or that weigh as
    // several characters: a key can say nothing past them.
    std::array<bool, 256> endsKey{};
    // Runs of two or more of the characters that weigh together ("ch" in Czech).
    std::vector<std::u16string> contractions;
};

class Collation final {
public:
    // Of the user's locale; Polish where it is C or unset.
    Collation();
    ~Collation();
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    // Less than, equal to or greater than 0.
    int Compare(std::u16string_view a, std::u16string_view b) const;

    // The primary weights of these characters, where the platform can tell them
    // exactly; none otherwise, and every comparison goes through Compare.
    std::optional<PrimaryWeights> Weights(const std::array<char16_t, 256>& characters) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace korvan::os
