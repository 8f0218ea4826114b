// One record's bytes -> its CSV line and date value.

#include "errors.h"
#include "invoice_line.h"
#include "polish_charsets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvan::TFaktura record;
    std::memcpy(record.bytes.data(), data, std::min(size, record.bytes.size()));
    korvan::SourceCodePage = korvan::cpMazovia;

    const std::string line = korvan::InvoiceLine(record);
    if (line.empty() || line.back() != ';') {
        std::abort();
    }
    // The export writes lines by table; they must be the lines built field by field.
    static std::vector<char> buffer(korvan::kMaxInvoiceLineSize);
    const std::size_t lineSize =
        korvan::WriteInvoiceLine(buffer.data(), record, *korvan::PolishToTargetByteMap());
    if (std::string_view(buffer.data(), lineSize) != line) {
        std::abort();
    }
    // Mazovia to Windows-1250 keeps lengths, and no letter becomes ";": with no
    // ";" in the record, every ";" of the line ends a field.
    if (std::find(record.bytes.begin(), record.bytes.end(), ';') == record.bytes.end()) {
        const auto fields = std::count(line.begin(), line.end(), ';');
        if (fields < 7 || fields > 47) {
            std::abort();
        }
    }
    try {
        const korvan::TDateValue date = korvan::InvoiceDateValue(record);
        const bool whole = std::floor(date) == date;
        if (!whole || (date != 0 && (date < -693593 || date > 2958465))) {
            std::abort();
        }
    } catch (const korvan::EConvertError&) {
        // Only a three-digit day or month shifts the fixed positions far
        // enough to put a non-integer into a piece.
        if (record.bytes[korvan::faktura::kDateDay] < 100 &&
            record.bytes[korvan::faktura::kDateMonth] < 100) {
            std::abort();
        }
    }
    return 0;
}
