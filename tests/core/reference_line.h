#pragma once

// The line of a record built the plain way, field by field with AppendField,
// as the record format describes it: what the export's line writer must give.

#include "invoice_line.h"
#include "invoice_record.h"

#include <string>

namespace korvan::test {

inline std::string FieldByFieldLine(const TFaktura& record, bool quote = false) {
    std::string line;
    AppendField(line, CustomerName(record), quote);
    for (const std::size_t offset : faktura::kTextFields) {
        AppendField(line, LengthPrefixedText(record, offset), quote);
    }
    for (std::size_t row = 1; row <= faktura::kRowCount; ++row) {
        const std::string_view text = LengthPrefixedText(record, faktura::RowOffset(row));
        if (!IsBlankRow(text)) {
            AppendField(line, text, quote);
        }
    }
    return line;
}

} // namespace korvan::test
