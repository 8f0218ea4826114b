#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvan {

inline constexpr std::size_t kInvoiceRecordSize = 4642;

// One KORVAN invoice record, exactly as stored in the data file.
struct TFaktura {
    std::array<std::uint8_t, kInvoiceRecordSize> bytes{};
};

// Where the fields the export reads lie in a record (see docs/record-format.md).
namespace faktura {
inline constexpr std::size_t kDateDay = 19;
inline constexpr std::size_t kDateMonth = 20;
inline constexpr std::size_t kDateYear = 21; // 16 bits, little-endian

inline constexpr std::size_t kNamePart1 = 32;
inline constexpr std::size_t kNamePart2 = 73;
inline constexpr std::size_t kNamePart3 = 114;

// The six texts that follow the customer name in a CSV line, in line order.
inline constexpr std::array<std::size_t, 6> kTextFields = {155, 176, 183, 204, 301, 4613};

inline constexpr std::size_t kRowCount = 40;
inline constexpr std::size_t kFirstRow = 409;
inline constexpr std::size_t kRowStride = 106;

// Row 1 to kRowCount.
constexpr std::size_t RowOffset(std::size_t row) {
    return kFirstRow + kRowStride * (row - 1);
}
} // namespace faktura

// The length-prefixed text at offset. A length byte that reaches past the end
// of the record is cut at the record's end: nothing outside it is read.
// Inline: a line reads some fifty of them.
inline std::string_view LengthPrefixedText(const TFaktura& record, std::size_t offset) {
    if (offset >= kInvoiceRecordSize) {
        return {};
    }
    const std::size_t start = offset + 1;
    const std::size_t length =
        std::min<std::size_t>(record.bytes[offset], kInvoiceRecordSize - start);
    return {reinterpret_cast<const char*>(record.bytes.data()) + start, length};
}

// The document date as the 32-bit value PackedDateToText takes.
std::uint32_t PackedDate(const TFaktura& record);

} // namespace korvan
