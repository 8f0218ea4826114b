#include "invoice_line.h"

#include "polish_charsets.h"

#include <algorithm>

namespace korvan {

namespace {

constexpr std::size_t kNameRoomAfterPart2 = 80;
constexpr std::size_t kNameRoomAfterPart3 = 120;

void AppendCut(std::string& name, std::string_view part, std::size_t room) {
    if (name.size() < room) {
        name.append(part.substr(0, room - name.size()));
    }
}

} // namespace

void AppendField(std::string& line, std::string_view text) {
    AppendPolishToTarget(line, text);
    line += ';';
}

std::string JoinCustomerName(std::string_view part1, std::string_view part2,
                             std::string_view part3) {
    std::string name(part1);
    AppendCut(name, part2, kNameRoomAfterPart2);
    AppendCut(name, part3, kNameRoomAfterPart3);
    return name;
}

std::string CustomerName(const TFaktura& record) {
    return JoinCustomerName(LengthPrefixedText(record, faktura::kNamePart1),
                            LengthPrefixedText(record, faktura::kNamePart2),
                            LengthPrefixedText(record, faktura::kNamePart3));
}

bool IsBlankRow(std::string_view rowText) {
    return std::none_of(rowText.begin(), rowText.end(),
                        [](char c) { return static_cast<unsigned char>(c) > 0x20; });
}

std::string InvoiceLine(const TFaktura& record) {
    std::string line;
    AppendInvoiceLine(line, record);
    return line;
}

void AppendInvoiceLine(std::string& line, const TFaktura& record) {
    AppendField(line, CustomerName(record));
    for (const std::size_t offset : faktura::kTextFields) {
        AppendField(line, LengthPrefixedText(record, offset));
    }
    for (std::size_t row = 1; row <= faktura::kRowCount; ++row) {
        const std::string_view text = LengthPrefixedText(record, faktura::RowOffset(row));
        if (!IsBlankRow(text)) {
            AppendField(line, text);
        }
    }
}

TDateValue InvoiceDateValue(const TFaktura& record) {
    return DateTextToDate(PackedDateToText(PackedDate(record)));
}

} // namespace korvan
