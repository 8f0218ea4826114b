#include "invoice_line.h"

#include "polish_charsets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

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

// Rows this short are tested for blankness eight bytes at once.
constexpr std::size_t kWordSize = sizeof(std::uint64_t);
static_assert(faktura::RowOffset(faktura::kRowCount) + 1 + kWordSize <= kInvoiceRecordSize);

// True for a row of at most eight bytes that IsBlankRow would call blank. Most
// rows of an invoice are blank and of a few bytes, some more, some less: a
// loop over each would guess its length wrong time and again, this does not
// loop. The eight bytes after the length byte are read whatever the length,
// all within the row's room in the record; those past the length are ignored.
bool IsShortBlankRow(const TFaktura& record, std::size_t offset) {
    const std::size_t length = record.bytes[offset];
    if constexpr (std::endian::native != std::endian::little) {
        return length == 0;
    }
    if (length > kWordSize) {
        return false;
    }
    std::uint64_t word = 0;
    std::memcpy(&word, record.bytes.data() + offset + 1, kWordSize);
    constexpr std::uint64_t kHighBits = 0x8080808080808080U;
    // A byte's high bit ends set where the byte is over 0x20: bytes from 0x80
    // have it already, the others gain it by adding 0x5F, which carries into
    // no other byte once their own high bits are cleared.
    const std::uint64_t overSpace =
        (((word & ~kHighBits) + 0x5F5F5F5F5F5F5F5FU) | word) & kHighBits;
    const std::uint64_t inRow =
        length == kWordSize ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * length)) - 1;
    return (overSpace & inRow) == 0;
}

// The fields after the name: the six texts, then the rows that are not blank.
template <typename Field> void ForEachTextAndRow(const TFaktura& record, Field field) {
    for (const std::size_t offset : faktura::kTextFields) {
        field(LengthPrefixedText(record, offset));
    }
    for (std::size_t row = 1; row <= faktura::kRowCount; ++row) {
        const std::size_t offset = faktura::RowOffset(row);
        if (IsShortBlankRow(record, offset)) {
            continue;
        }
        const std::string_view text = LengthPrefixedText(record, offset);
        if (!IsBlankRow(text)) {
            field(text);
        }
    }
}

// The code pages agree on these bytes, so the need can be told before
// conversion.
bool IsQuotedByte(char c) {
    return c == ';' || c == '"' || c == '\r' || c == '\n';
}

// True for a text that quoting puts in double quotes.
bool NeedsQuotes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), IsQuotedByte);
}

// A field's bytes at most: a text's length byte allows 255, and the name is
// cut shorter.
constexpr std::size_t kMostFieldText = 255;
constexpr std::size_t kMostFields = 1 + faktura::kTextFields.size() + faktura::kRowCount;

// The field's text, given in parts, written as it stands or, where quoting
// asks, converted aside and then written in quotes with its quotes doubled.
template <typename Convert>
char* WriteField(std::initializer_list<std::string_view> parts, char* out, bool quote,
                 Convert convert) {
    if (!quote || std::none_of(parts.begin(), parts.end(), NeedsQuotes)) {
        for (const std::string_view part : parts) {
            out = convert(part, out);
        }
    } else {
        std::array<char, kOverstrikeGrowth * kMostFieldText> converted;
        char* end = converted.data();
        for (const std::string_view part : parts) {
            end = convert(part, end);
        }
        *out++ = '"';
        for (const char* c = converted.data(); c != end; ++c) {
            *out++ = *c;
            if (*c == '"') {
                *out++ = '"';
            }
        }
        *out++ = '"';
    }
    *out++ = ';';
    return out;
}

template <typename Convert>
std::size_t WriteLine(char* out, const TFaktura& record, bool quote, Convert convert) {
    const NameParts name = RecordNameParts(record);
    char* end = WriteField({name.first, name.second, name.third}, out, quote, convert);
    ForEachTextAndRow(
        record, [&](std::string_view text) { end = WriteField({text}, end, quote, convert); });
    return static_cast<std::size_t>(end - out);
}

} // namespace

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

TLineWriter::TLineWriter()
    : source_(SourceCodePage), map_(PolishToTargetByteMap()), vectors_(VectorConversion()) {}

std::size_t TLineWriter::MostLineSize(bool quote) const {
    const std::size_t text = (map_ == nullptr ? kOverstrikeGrowth : 1) * kMostFieldText;
    return kMostFields * (quote ? 2 * text + 3 : text + 1);
}

std::size_t TLineWriter::Write(char* out, const TFaktura& record, bool quote) const {
    if (map_ == nullptr) {
        return WriteLine(out, record, quote, [this](std::string_view text, char* to) {
            return WriteOverstrike(text, to, source_);
        });
    }
    const PolishByteMap& map = *map_;
    if (vectors_ != nullptr) {
        return WriteLine(out, record, quote,
                         [&](std::string_view text, char* to) { return vectors_(text, to, map); });
    }
    return WriteLine(out, record, quote,
                     [&](std::string_view text, char* to) { return ConvertBytes(text, to, map); });
}

std::string InvoiceLine(const TFaktura& record, bool quote) {
    const TLineWriter writer;
    std::string line(writer.MostLineSize(quote), '\0');
    line.resize(writer.Write(line.data(), record, quote));
    return line;
}

TDateValue InvoiceDateValue(const TFaktura& record) {
    return PackedDateToDate(PackedDate(record));
}

} // namespace korvan
