// One record's bytes -> its CSV line and date value.

#include "errors.h"
#include "invoice_line.h"
#include "polish_charsets.h"
#include "reference_line.h"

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
    // The export's writer must give the lines built field by field, quoted too.
    if (line != korvan::test::FieldByFieldLine(record) ||
        korvan::InvoiceLine(record, true) != korvan::test::FieldByFieldLine(record, true)) {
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
