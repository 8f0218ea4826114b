/*
 * Packs the date with the year in the high bits: 2024-03-05 gives 0x07E80305.
 */
#include "invoice_record.h"

namespace korvan {

std::uint32_t PackedDate(const TFaktura& record) {
    const auto& b = record.bytes;
    const std::uint32_t year = b[faktura::kDateYear] | (b[faktura::kDateYear + 1] << 8U);
    return b[faktura::kDateDay] | (b[faktura::kDateMonth] << 8U) | (year << 16U);
}

} // namespace korvan
