// Any lines -> SortOrder, by ranks and by sort keys, in the order of comparing
// the whole decoded lines with the collation, equal lines in their order. The first byte picks the
// collation: Polish (the C locale), Czech (with "ch" weighing as one letter) or
// English; the rest are Windows-1250 lines split at '\n'.

#include "line_sort.h"
#include "platform/collation.h"
#include "windows1250.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::u16string Decoded(std::string_view line) {
    std::u16string text(line.size(), u'\0');
    korvan::DecodeWindows1250Into(line, text.data());
    return text;
}

// A permutation of the lines, each not after the next, equal ones in file order.
void CheckOrder(const std::vector<std::string_view>& lines, const std::vector<std::uint32_t>& order,
                const korvan::os::Collation& collation) {
    if (order.size() != lines.size()) {
        std::abort();
    }
    std::vector<bool> seen(lines.size());
    for (const std::uint32_t index : order) {
        if (index >= lines.size() || seen[index]) {
            std::abort();
        }
        seen[index] = true;
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        const int comparison =
            collation.Compare(Decoded(lines[order[i - 1]]), Decoded(lines[order[i]]));
        if (comparison > 0 || (comparison == 0 && order[i - 1] > order[i])) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const char* const locales[] = {"C", "cs_CZ.UTF-8", "en_US.UTF-8"};
    ::setenv("LC_ALL", locales[data[0] % 3], 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }

    const korvan::os::Collation collation;
    for (const korvan::TSortKeys keys :
         {korvan::TSortKeys::Ranks, korvan::TSortKeys::PlatformSortKeys}) {
        CheckOrder(lines, korvan::SortOrder(lines, keys), collation);
    }
    return 0;
}
