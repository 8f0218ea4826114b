#include "invoice_record.h"

#include <algorithm>

namespace korvan {

std::string_view LengthPrefixedText(const TFaktura& record, std::size_t offset) {
    if (offset >= kInvoiceRecordSize) {
        return {};
    }
    const std::size_t start = offset + 1;
    const std::size_t length =
        std::min<std::size_t>(record.bytes[offset], kInvoiceRecordSize - start);
    return {reinterpret_cast<const char*>(record.bytes.data()) + start, length};
}

std::uint32_t PackedDate(const TFaktura& record) {
    const auto& b = record.bytes;
    const std::uint32_t year = b[faktura::kDateYear] | (b[faktura::kDateYear + 1] << 8U);
    return b[faktura::kDateDay] | (b[faktura::kDateMonth] << 8U) | (year << 16U);
}

} // namespace korvan
