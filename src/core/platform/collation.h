#pragma once

// The user's own order of texts: the collation of their locale, case ignored,
// accents and Polish letters kept.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::os {

// The user's collation locale: as POSIX defines it (LC_ALL, else LC_COLLATE,
// else LANG), without its encoding and modifier ("pl_PL" for "pl_PL.UTF-8");
// on Windows the user's default locale ("pl-PL"). Empty when none is set.
std::string CollationLocaleName();

// Which differences count.
enum class CollationStrength {
    Primary,   // letters only: case and accents aside
    Secondary, // letters, then accents; case aside
};

class Collation final {
public:
    // Of the user's locale; Polish where it is C or unset.
    explicit Collation(CollationStrength strength = CollationStrength::Secondary);
    ~Collation();
    Collation(const Collation&) = delete;
    Collation& operator=(const Collation&) = delete;

    // Less than, equal to or greater than 0.
    int Compare(std::u16string_view a, std::u16string_view b) const;
    // The same for texts of single bytes, each byte standing for the
    // character of its number in characters. Where the platform can, only as
    // much of the texts is read as their order needs: most lines differ early.
    int Compare(std::string_view a, std::string_view b,
                const std::array<char16_t, 256>& characters) const;

    // The text's sort key, in place of key: sort keys compare byte by byte
    // (as std::string does) as Compare compares their texts.
    void SortKey(std::u16string_view text, std::string& key) const;

    // Whether the platform tells what follows of single characters; where it
    // does not, the sort goes by SortKey.
    bool TellsCharacters() const;
    // Runs of two or more characters that weigh together ("ch" in Czech), at
    // least every such run of Latin letters and punctuation.
    std::vector<std::u16string> Contractions() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace korvan::os
