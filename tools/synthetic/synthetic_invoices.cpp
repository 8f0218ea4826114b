/*
 * Builds random invoice records in Mazovia together with the Windows-1250 CSV line and day number
 * expected for each, and writes whole files of such records. Next puts each text into the record
 * and into the expected line in the same pass, so a change to one side needs the same change to
 * the other. WriteInvoiceFile keeps only the records, and reshapes or repeats them as the shape
 * asks. Every draw goes through Below and the one random_, so adding, dropping or reordering a
 * draw changes all that follows for the same seed.
 */
#include "synthetic_invoices.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <utility>
#include <vector>

namespace korvan::synthetic {

namespace {

// ą ć ę ł ń ó ś ż ź Ą Ć Ę Ł Ń Ó Ś Ż Ź: (Mazovia, Windows-1250).
constexpr std::array<std::pair<char, char>, 18> kPolish = {{
    {'\x86', '\xB9'},
    {'\x8D', '\xE6'},
    {'\x91', '\xEA'},
    {'\x92', '\xB3'},
    {'\xA4', '\xF1'},
    {'\xA2', '\xF3'},
    {'\x9E', '\x9C'},
    {'\xA7', '\xBF'},
    {'\xA6', '\x9F'},
    {'\x8F', '\xA5'},
    {'\x95', '\xC6'},
    {'\x90', '\xCA'},
    {'\x9C', '\xA3'},
    {'\xA5', '\xD1'},
    {'\xA3', '\xD3'},
    {'\x98', '\x8C'},
    {'\xA1', '\xAF'},
    {'\xA0', '\x8F'},
}};

// No ";" here: outside Fill::Awkward each ";" of an expected line therefore ends a field. The four
// blanks make a space four times as likely as any other character.
constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                    "    .,-/\"'()%&";

// Stores a length byte, then the text. Bytes after the text keep what they held, and nothing is
// cut here: the caller must keep the text within the field's room and below 256 bytes.
void PutText(TFaktura& record, std::size_t offset, const std::string& text) {
    record.bytes[offset] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        record.bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
    }
}

} // namespace

// Days since 30 December 1899: 1 January 1900 gives 2, 1 January 1995 gives 34700.
std::int64_t DayNumber(int year, unsigned month, unsigned day) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{month} /
                        std::chrono::day{day}};
    const sys_days epoch{std::chrono::year{1899} / December / 30};
    return (date - epoch).count();
}

// Uniform over 0 to bound - 1. The bound must be at least 1, as 0 would wrap round to the largest
// size_t.
std::size_t InvoiceGenerator::Below(std::size_t bound) {
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
}

InvoiceGenerator::Text InvoiceGenerator::RandomText(std::size_t maxLength) {
    std::size_t length = Below(maxLength + 1);
    // Typical texts are empty a third of the time, on top of the lengths that came out 0. Other
    // fills stop at the first test and spend no draw here.
    if (fill_ == Fill::Typical && Below(3) == 0) {
        length = 0;
    }
    return TextOfLength(length);
}

std::size_t InvoiceGenerator::RowCount() {
    if (fill_ != Fill::Typical) {
        return Below(faktura::kRowCount + 1);
    }
    // Of ten typical invoices, about six have 1 to 4 rows, three have 5 to 12 and one has 13 to
    // 40. Next may still leave some of these rows blank.
    const std::size_t kind = Below(10);
    if (kind < 6) {
        return 1 + Below(4);
    }
    return kind < 9 ? 5 + Below(8) : 13 + Below(28);
}

InvoiceGenerator::Text InvoiceGenerator::AwkwardTextOfLength(std::size_t length) {
    // Texts that look like numbers, dates, formulas or _xHHHH_ escapes, besides separators, quotes
    // and line ends. The NUL needs its explicit length, or the view would be empty.
    static constexpr std::string_view kPieces[] = {"0012",
                                                   "00-238",
                                                   "1.02",
                                                   "31.01.2007",
                                                   "12345678901234567890123456",
                                                   "=1+1",
                                                   "+48 22 123",
                                                   "-5",
                                                   "1e5",
                                                   "TRUE",
                                                   "_x0041_",
                                                   "_X00e9_",
                                                   "_x005F_",
                                                   ";",
                                                   "\"",
                                                   "\"\"",
                                                   "\r",
                                                   "\n",
                                                   "\r\n",
                                                   "\t",
                                                   std::string_view("\0", 1),
                                                   " ",
                                                   "  ",
                                                   "&<>'",
                                                   "a",
                                                   "Zo"};
    Text text;
    while (text.mazovia.size() < length) {
        const std::size_t kind = Below(4);
        if (kind == 0) {
            // Any byte above 0x7F: a Mazovia letter becomes its Windows-1250 one.
            const auto byte = static_cast<char>(0x80 + Below(0x80));
            const auto polish =
                std::find_if(kPolish.begin(), kPolish.end(),
                             [byte](const auto& pair) { return pair.first == byte; });
            text.mazovia += byte;
            // A byte that is no Mazovia letter stays as it is: 0x86 becomes 0xB9, but 0x80 remains
            // 0x80. Either way both texts grow by one byte, so their lengths stay equal.
            text.windows1250 += polish == kPolish.end() ? byte : polish->second;
        } else if (kind == 1) {
            const auto control = static_cast<char>(Below(0x20));
            text.mazovia += control;
            text.windows1250 += control;
        } else {
            const std::string_view piece = kPieces[Below(std::size(kPieces))];
            // The last piece is cut to the room left: with 3 of 5 bytes filled, "31.01.2007" adds
            // only "31".
            const std::string_view fits = piece.substr(0, length - text.mazovia.size());
            text.mazovia += fits;
            text.windows1250 += fits;
        }
    }
    return text;
}

InvoiceGenerator::Text InvoiceGenerator::TextOfLength(std::size_t length) {
    if (fill_ == Fill::Awkward) {
        return AwkwardTextOfLength(length);
    }
    Text text;
    for (std::size_t i = 0; i < length; ++i) {
        if (Below(6) == 0) {
            const auto& [mazovia, windows] = kPolish[Below(kPolish.size())];
            text.mazovia += mazovia;
            text.windows1250 += windows;
        } else {
            const char c = kPlain[Below(kPlain.size())];
            text.mazovia += c;
            text.windows1250 += c;
        }
    }
    return text;
}

Invoice InvoiceGenerator::Next() {
    Invoice invoice{};
    TFaktura& record = invoice.record;
    // Bytes the export never reads still hold something.
    for (auto& b : record.bytes) {
        b = static_cast<std::uint8_t>(Below(256));
    }

    if (Below(20) == 0) {
        record.bytes[faktura::kDateDay] = 0;
        record.bytes[faktura::kDateMonth] = 0;
        record.bytes[faktura::kDateYear] = 0;
        record.bytes[faktura::kDateYear + 1] = 0;
        invoice.dayNumber = 0;
    } else {
        const int year = 1995 + static_cast<int>(Below(16));
        const unsigned month = 1 + static_cast<unsigned>(Below(12));
        // Days stop at 28, so every month and year drawn gives a real date.
        const unsigned day = 1 + static_cast<unsigned>(Below(28));
        record.bytes[faktura::kDateDay] = static_cast<std::uint8_t>(day);
        record.bytes[faktura::kDateMonth] = static_cast<std::uint8_t>(month);
        // Low byte first: 2007 is 0x07D7, stored as 0xD7, 0x07.
        record.bytes[faktura::kDateYear] = static_cast<std::uint8_t>(year & 0xFF);
        record.bytes[faktura::kDateYear + 1] = static_cast<std::uint8_t>(year >> 8);
        invoice.dayNumber = DayNumber(year, month, day);
    }

    std::string line;
    for (const std::size_t offset :
         {faktura::kNamePart1, faktura::kNamePart2, faktura::kNamePart3}) {
        const Text part = offset == faktura::kNamePart1 && fill_ == Fill::Typical
                              ? TextOfLength(5 + Below(36))
                              : RandomText(40);
        PutText(record, offset, part.mazovia);
        line += part.windows1250;
    }
    // The three name parts run together without a separator and end as one field.
    line += ';';

    // The longest text for each of kTextFields, in the same order; the two arrays must keep the
    // same size. An empty text still adds its ";" to the line.
    constexpr std::array<std::size_t, 6> kRooms = {20, 6, 20, 96, 107, 28};
    for (std::size_t i = 0; i < faktura::kTextFields.size(); ++i) {
        const Text text = RandomText(kRooms[i]);
        PutText(record, faktura::kTextFields[i], text.mazovia);
        line += text.windows1250 + ';';
    }

    const std::size_t filledRows = RowCount();
    for (std::size_t row = 1; row <= faktura::kRowCount; ++row) {
        // The last row has less room than the others.
        const std::size_t room = row == faktura::kRowCount ? 69 : 105;
        const std::size_t offset = faktura::RowOffset(row);
        // A blank row adds nothing to the expected line, not even a ";", unlike an empty text
        // field above.
        if (row > filledRows || Below(5) == 0) {
            // Blank: empty, or blanks and control bytes only.
            const std::size_t blanks = Below(4);
            PutText(record, offset, std::string(blanks, Below(2) == 0 ? ' ' : '\x01'));
            continue;
        }
        // The two bytes held back from the room are for the "x" and the blank that may go before
        // it.
        Text text = fill_ == Fill::Typical ? TextOfLength(5 + Below(56)) : RandomText(room - 2);
        // The "x" keeps the row from counting as blank, since an awkward text may be nothing but
        // blanks and control bytes.
        text.mazovia = "x" + text.mazovia;
        text.windows1250 = "x" + text.windows1250;
        if (Below(4) == 0) {
            text.mazovia = " " + text.mazovia;
            text.windows1250 = " " + text.windows1250;
        }
        PutText(record, offset, text.mazovia);
        line += text.windows1250 + ';';
    }
    invoice.expectedLine = std::move(line);
    return invoice;
}

namespace {

std::uint64_t TimesEach(Shape shape) {
    switch (shape) {
    case Shape::EachTenTimes:
    case Shape::ContextEarly:
        return 10;
    case Shape::EachFiftyTimes:
        return 50;
    default:
        return 1;
    }
}

// Makes the record one customer's: a name of 120 bytes (40 in each part), the
// first three texts and the start of the fourth the same in every record, so
// that the lines share their first 210 characters.
void MakeTheOneCustomers(TFaktura& record) {
    // The literal is split where a letter that is also a hex digit follows an escape: "\x91b"
    // would be read as one longer escape. Of its 130 bytes the parts take 120, dropping the street
    // name and number.
    const std::string name = "Przedsi\x91"
                             "biorstwo Handlowo-Us\x92ugowe \"Wielobran\xA7owe\" "
                             "Sp\xA2\x92ka z ograniczon\x86 odpowiedzialno\x9E"
                             "ci\x86 "
                             "Oddzia\x92 w Warszawie przy ul. D\x92ugiej 15";
    PutText(record, faktura::kNamePart1, name.substr(0, 40));
    PutText(record, faktura::kNamePart2, name.substr(40, 40));
    PutText(record, faktura::kNamePart3, name.substr(80, 40));
    PutText(record, faktura::kTextFields[0], "ul. D\x92uga 15 lok. 7");
    PutText(record, faktura::kTextFields[1], "00-238");
    PutText(record, faktura::kTextFields[2],
            "Warszawa \x98"
            "r\xA2"
            "dmie\x9E"
            "cie");
    const std::string fourth(LengthPrefixedText(record, faktura::kTextFields[3]));
    // The fixed start takes 42 bytes, so at most 54 of the record's own text remain to tell the
    // lines apart in this field.
    PutText(record, faktura::kTextFields[3],
            ("NIP 526-000-12-46, REGON 012345678, konto " + fourth).substr(0, 96));
}

// Puts the distinct record's character that weighs by its context into the
// first four of its name, every hundredth record: … ™ ß, which weigh as several
// characters, the first of them one that stands alone too (".", "T", "s"). The
// Mazovia bytes of these characters are the Windows-1250 ones.
void PutContextCharacter(TFaktura& record, std::uint64_t distinctIndex) {
    constexpr std::string_view kWeighByContext = "\x85\x99\xDF";
    if (distinctIndex % 100 != 0) {
        return;
    }
    // Position and character cycle separately: distinct record 500 gives 5, so "\xDF" goes in at
    // position 1. The position is held to the name's size because insert throws beyond it.
    const std::uint64_t which = distinctIndex / 100;
    std::string name(LengthPrefixedText(record, faktura::kNamePart1));
    name.insert(std::min<std::size_t>(which % 4, name.size()), 1,
                kWeighByContext[which % kWeighByContext.size()]);
    // The insertion lengthens the name by one, so a full part of 40 bytes loses its last.
    PutText(record, faktura::kNamePart1, name.substr(0, 40));
}

} // namespace

bool WriteInvoiceFile(const std::string& name, std::uint64_t count, std::uint32_t seed, Fill fill,
                      Shape shape) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    InvoiceGenerator generator(seed, fill);
    // Repeated records come from a pool, each of them spread over the file.
    const std::uint64_t times = TimesEach(shape);
    // At least 1, or a count below times would make the empty pool look full and divide by zero in
    // the modulo. With 7 records at ten times each, one record is written 7 times.
    const std::uint64_t distinct = std::max<std::uint64_t>(1, count / times);
    std::vector<TFaktura> pool;
    for (std::uint64_t i = 0; i < count && out; ++i) {
        TFaktura record{};
        if (pool.size() == distinct) {
            // Copies lie distinct records apart: 25 records at ten times each give 2 distinct
            // ones, alternating through the file.
            record = pool[i % distinct];
        } else {
            record = generator.Next().record;
            if (shape == Shape::OneCustomer) {
                MakeTheOneCustomers(record);
            }
            if (shape == Shape::ContextEarly) {
                // The pool's size is this record's index among the distinct ones, as it is added
                // only afterwards.
                PutContextCharacter(record, pool.size());
            }
            if (times > 1) {
                pool.push_back(record);
            }
        }
        out.write(reinterpret_cast<const char*>(record.bytes.data()),
                  static_cast<std::streamsize>(record.bytes.size()));
    }
    // Closing flushes what is still buffered, so a write that fails only then also makes the
    // result false.
    out.close();
    return static_cast<bool>(out);
}

} // namespace korvan::synthetic
