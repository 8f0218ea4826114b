#pragma once

// The line of a record built the plain way, field by field, as the record
// format describes it: what the export's line writer must give.

#include "invoice_line.h"
#include "invoice_record.h"
#include "polish_charsets.h"

#include <algorithm>
#include <string>

namespace korvan::test {

// Appends the text, its Polish letters converted to the target code page, and
// ";". With quote, a text that holds ";", a double quote, CR or LF goes in
// double quotes, each of its own doubled.
inline void AppendField(std::string& line, std::string_view text, bool quote = false) {
    const bool quoted = quote && std::any_of(text.begin(), text.end(), [](char c) {
                            return c == ';' || c == '"' || c == '\r' || c == '\n';
                        });
    if (!quoted) {
        AppendPolishToTarget(line, text);
    } else {
        line += '"';
        for (const char c : PolishToTarget(text)) {
            line += c;
            if (c == '"') {
                line += '"';
            }
        }
        line += '"';
    }
    line += ';';
}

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
