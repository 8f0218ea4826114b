#include "invoice_line.h"

#include "polish_charsets.h"

#include <algorithm>

namespace korvan {

namespace {

constexpr std::size_t kNameRoomAfterPart2 = 80;
constexpr std::size_t kNameRoomAfterPart3 = 120;

// What of part fits when the name already holds used bytes.
std::string_view Cut(std::string_view part, std::size_t used, std::size_t room) {
    return used < room ? part.substr(0, room - used) : std::string_view();
}

struct NameParts {
    std::string_view first, second, third;
};

NameParts CutNameParts(std::string_view part1, std::string_view part2, std::string_view part3) {
    const std::string_view second = Cut(part2, part1.size(), kNameRoomAfterPart2);
    const std::string_view third = Cut(part3, part1.size() + second.size(), kNameRoomAfterPart3);
    return {part1, second, third};
}

NameParts RecordNameParts(const TFaktura& record) {
    return CutNameParts(LengthPrefixedText(record, faktura::kNamePart1),
                        LengthPrefixedText(record, faktura::kNamePart2),
                        LengthPrefixedText(record, faktura::kNamePart3));
}

// The fields after the name: the six texts, then the rows that are not blank.
template <typename Field> void ForEachTextAndRow(const TFaktura& record, Field field) {
    for (const std::size_t offset : faktura::kTextFields) {
        field(LengthPrefixedText(record, offset));
    }
    for (std::size_t row = 1; row <= faktura::kRowCount; ++row) {
        const std::string_view text = LengthPrefixedText(record, faktura::RowOffset(row));
        if (!IsBlankRow(text)) {
            field(text);
        }
    }
}

} // namespace

void AppendField(std::string& line, std::string_view text) {
    AppendPolishToTarget(line, text);
    line += ';';
}

std::string JoinCustomerName(std::string_view part1, std::string_view part2,
                             std::string_view part3) {
    const NameParts parts = CutNameParts(part1, part2, part3);
    std::string name(parts.first);
    name.append(parts.second).append(parts.third);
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
    ForEachTextAndRow(record, [&](std::string_view text) { AppendField(line, text); });
}

std::size_t WriteInvoiceLine(char* out, const TFaktura& record, const PolishByteMap& map) {
    char* end = out;
    const NameParts name = RecordNameParts(record);
    for (const std::string_view part : {name.first, name.second, name.third}) {
        end = ConvertBytes(part, end, map);
    }
    *end++ = ';';
    ForEachTextAndRow(record, [&](std::string_view text) {
        end = ConvertBytes(text, end, map);
        *end++ = ';';
    });
    return static_cast<std::size_t>(end - out);
}

TDateValue InvoiceDateValue(const TFaktura& record) {
    return PackedDateToDate(PackedDate(record));
}

} // namespace korvan
