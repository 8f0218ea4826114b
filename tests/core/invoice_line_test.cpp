/*
 * Checks how one invoice record becomes one line: the customer name, six texts at fixed offsets,
 * then a field for each row that is not blank, with a semicolon after each field. InvoiceLine is
 * tried on small hand-made records with the result spelled out. TLineWriter, which writes into a
 * buffer its caller provides, is compared with test::FieldByFieldLine on random and on extreme
 * records. SourceCodePage and TargetCodePage are globals that steer the conversion, so tests set
 * them before building a line and put Windows-1250 back afterwards.
 */
#include "errors.h"
#include "invoice_line.h"
#include "polish_charsets.h"
#include "reference_line.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace korvan {
namespace {

using test::RecordBuilder;

// The source code page is global and outlives a test, so it is put back for tests outside this
// fixture. The target is left alone; the expected letters are Windows-1250 bytes.
class InvoiceLineTest : public ::testing::Test {
protected:
    void SetUp() override { SourceCodePage = cpMazovia; }
    void TearDown() override { SourceCodePage = cpWindows1250; }
};

TEST_F(InvoiceLineTest, BuildsTheLineOfTheExampleRecord) {
    RecordBuilder record;
    record.Text(faktura::kNamePart1, "Firma ")
        .Text(faktura::kNamePart2, "ABC")
        .Text(155, "a")
        .Text(183, "b")
        .Text(4613, "c")
        .Row(1, "x")
        .Row(3, " y ");
    EXPECT_EQ(InvoiceLine(record.Record()), "Firma ABC;a;;b;;;c;x; y ;");
}

// The seven semicolons close the name and the six texts, which are present even when empty. A
// blank row adds neither text nor semicolon.
TEST_F(InvoiceLineTest, AllBlankRowsGiveSevenFields) {
    RecordBuilder record;
    record.Row(2, "   ").Row(7, std::string("\x00\x20\x1f\x01", 4)).Row(40, "");
    const std::string line = InvoiceLine(record.Record());
    EXPECT_EQ(line, ";;;;;;;");
}

// Rows 3, 4 and 5 are blank, yet rows 39 and 40 still appear, so a blank row must not end the
// search. The size of 15 is given because the zero byte kept from row 39 would otherwise end the
// literal.
TEST_F(InvoiceLineTest, EveryRowIsExaminedAndKeptWhole) {
    RecordBuilder record;
    record.Row(2, "x").Row(5, " ").Row(39, std::string("\x01z\x00", 3)).Row(40, "\x92");
    EXPECT_EQ(InvoiceLine(record.Record()), std::string(";;;;;;;x;\x01z\x00;\xB3;", 15));
}

// Short rows are tested eight bytes at once: every length up to past eight,
// one byte over a space at every place, and text after the length that must
// not count.
TEST_F(InvoiceLineTest, ARowIsBlankWhenEveryByteUpToItsLengthIsASpaceOrAControl) {
    const std::string blankBytes("\x00\x01\x1F\x20", 4);
    const std::string nonBlankBytes = "\x21\x7F\x80\xB0\xFF"; // no Polish letter among them
    for (std::size_t length = 0; length <= 10; ++length) {
        for (std::size_t place = 0; place < length; ++place) {
            for (const char other : blankBytes + nonBlankBytes) {
                std::string text(length, ' ');
                for (std::size_t i = 0; i < length; ++i) {
                    // The blank bytes rotate with the place, so the different blanks turn up at
                    // different positions around the byte under test.
                    text[i] = blankBytes[(i + place) % blankBytes.size()];
                }
                text[place] = other;
                RecordBuilder record;
                record.Row(40, text);
                for (std::size_t after = text.size(); after < 12; ++after) {
                    // The 1 skips the length byte. These letters lie past the row's length, so a
                    // test of eight bytes at once that forgot to mask them would take a blank row
                    // for a filled one.
                    record.Byte(faktura::RowOffset(40) + 1 + after, 'Z');
                }
                const bool blank = blankBytes.find(other) != std::string::npos;
                const std::string expected = blank ? ";;;;;;;" : ";;;;;;;" + text + ";";
                EXPECT_EQ(InvoiceLine(record.Record()), expected)
                    << "length " << length << ", byte " << int(static_cast<unsigned char>(other))
                    << " at " << place;
            }
        }
    }
}

// The texts are set from the last to the first, so the order of the output can come from the field
// order alone. The leading semicolon closes the empty name.
TEST_F(InvoiceLineTest, TakesTheSixTextsInTheirOrder) {
    RecordBuilder record;
    record.Text(4613, "6").Text(301, "5").Text(204, "4").Text(183, "3").Text(176, "2").Text(155,
                                                                                            "1");
    EXPECT_EQ(InvoiceLine(record.Record()), ";1;2;3;4;5;6;");
}

TEST_F(InvoiceLineTest, ConvertsMazoviaLettersButLeavesSeparatorsAndControlsAlone) {
    RecordBuilder record;
    record.Text(faktura::kNamePart1, "\x9C\xA2\x92\xA7").Text(155, "a;b\"c\r\nd");
    EXPECT_EQ(InvoiceLine(record.Record()), "\xA3\xF3\xB3\xBF;a;b\"c\r\nd;;;;;;");
}

// The limits apply to the joined length as parts are added. A first part of 70 leaves room for 10
// bytes of part 2, and part 3 then fills 80 to 120. A first part of 130 is past both limits but is
// not itself shortened.
TEST(CustomerName, CutsTheNameAt80And120) {
    const std::string a40(40, 'a');
    const std::string b40(40, 'b');
    const std::string c40(40, 'c');
    const struct {
        const char* name;
        std::string part1, part2, part3, expected;
    } cases[] = {
        {"parts within their room", "Kowal", "ski", " Jan", "Kowalski Jan"},
        {"three full parts", a40, b40, c40, a40 + b40 + c40},
        {"empty parts", "", "", "X", "X"},
        {"a long first part cuts part 2 at 80", std::string(70, 'L'), b40, c40,
         std::string(70, 'L') + std::string(10, 'b') + c40},
        {"80 already: nothing of part 2", std::string(80, 'L'), b40, c40,
         std::string(80, 'L') + c40},
        {"part 3 cut at 120", a40, std::string(60, 'b'), c40, a40 + std::string(40, 'b') + c40},
        {"over 120 already: nothing more", std::string(130, 'L'), b40, c40, std::string(130, 'L')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JoinCustomerName(c.part1, c.part2, c.part3), c.expected);
    }
}

TEST_F(InvoiceLineTest, ALongNamePartRunsOnAndTheCutsStillHold) {
    // Part 1 claims 100 bytes: it covers the slots of parts 2 and 3, whose
    // length bytes are then its letters ('L' = 76).
    RecordBuilder record;
    record.Text(faktura::kNamePart1, std::string(100, 'L'));
    // Part 1 gives 100 letters, past the limit of 80, so part 2 adds nothing. Part 3 may add 20
    // bytes: 18 letters that part 1 laid over its slot, then 2 zero bytes beyond them.
    EXPECT_EQ(CustomerName(record.Record()), std::string(118, 'L') + std::string(2, '\0'));
}

TEST_F(InvoiceLineTest, ALengthByteRunsOnIntoTheNextFieldsWhichAreStillReadThemselves) {
    RecordBuilder record;
    record.Text(176, "xy").Text(183, "zz");
    record.Byte(155, 30);
    // The 30 bytes from 156 to 185 are 20 zeros, the length byte and text at 176, 4 zeros, then
    // the length byte and text at 183. Length bytes inside the run count as plain text here.
    const std::string text155 = std::string(20, '\0') + "\x02xy" + std::string(4, '\0') + "\x02zz";
    EXPECT_EQ(InvoiceLine(record.Record()), ";" + text155 + ";xy;zz;;;;");
}

TEST_F(InvoiceLineTest, ALengthByteIsCutAtTheEndOfTheRecord) {
    RecordBuilder record;
    record.Byte(4613, 255).Byte(kInvoiceRecordSize - 1, 'E');
    // The text starts at 4614, after its length byte, and runs to the last byte of the record,
    // which is the E. Everything between is zero.
    std::string expected = ";;;;;;" + std::string(kInvoiceRecordSize - 4614 - 1, '\0') + "E;";
    EXPECT_EQ(InvoiceLine(record.Record()), expected);

    RecordBuilder lastRow;
    lastRow.Byte(faktura::RowOffset(40), 255).Byte(kInvoiceRecordSize - 1, 'E');
    const std::string line = InvoiceLine(lastRow.Record());
    // Seven semicolons for the fields before the rows, the bytes from after the row's length byte
    // to the end of the record, and the row's own semicolon.
    EXPECT_EQ(line.size(), 7 + (kInvoiceRecordSize - faktura::RowOffset(40) - 1) + 1);
    EXPECT_EQ(line.substr(line.size() - 2), "E;");
}

TEST_F(InvoiceLineTest, ReadsTheDocumentDate) {
    RecordBuilder record;
    record.Date(5, 3, 2007);
    // The year takes the upper 16 bits, then come month and day with 8 bits each: 2007 is 0x07D7,
    // March 03, the fifth 05.
    EXPECT_EQ(PackedDate(record.Record()), 0x07D70305U);
    EXPECT_EQ(InvoiceDateValue(record.Record()), 39146);
    // A record with no date gives 0 instead of an error. Day and month 100 do raise one: "0-20" is
    // what stands at characters 7 to 10 of "100-100-2007".
    EXPECT_EQ(InvoiceDateValue(RecordBuilder().Record()), 0);
    EXPECT_THROW_MSG(InvoiceDateValue(RecordBuilder().Date(100, 100, 2007).Record()), EConvertError,
                     "'0-20' is not a valid integer value");
}

// The line the writer makes is the line built field by field, whatever the
// record holds, between any two code pages, quoted or not.
TEST(TLineWriter, WritesTheLineBuiltFieldByField) {
    // A fixed seed gives the same records on each run, so a failure can be repeated from the
    // record number in its message.
    std::mt19937 random(7);
    for (const unsigned source : {cpMazovia, cpLatin2, cpPlain, cpWindows1250}) {
        for (const unsigned target : {cpWindows1250, cpOverstrike, cpLatin2}) {
            SourceCodePage = static_cast<std::uint16_t>(source);
            TargetCodePage = static_cast<std::uint16_t>(target);
            // Made anew for each pair, after both code pages are set.
            const TLineWriter writer;
            for (int i = 0; i < 200; ++i) {
                TFaktura record;
                for (auto& byte : record.bytes) {
                    // Mostly short texts, some running on, every byte value.
                    byte = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 40);
                }
                for (const bool quote : {false, true}) {
                    std::string line(writer.MostLineSize(quote), '\0');
                    // Write returns the number of bytes it wrote; the room beyond them is cut off
                    // before comparing.
                    line.resize(writer.Write(line.data(), record, quote));
                    ASSERT_EQ(line, test::FieldByFieldLine(record, quote))
                        << source << " to " << target << ", record " << i << ", quote " << quote;
                }
            }
        }
    }
    SourceCodePage = cpWindows1250;
    TargetCodePage = cpWindows1250;
}

// The longest line of all: every field at its longest, every byte a letter
// that grows or a double quote.
TEST(TLineWriter, TheLongestLinesFitTheRoomItAsksFor) {
    for (const unsigned target : {cpWindows1250, cpOverstrike}) {
        for (const char filler : {'"', '\x86'}) {
            SourceCodePage = cpMazovia;
            TargetCodePage = static_cast<std::uint16_t>(target);
            TFaktura record;
            record.bytes.fill(static_cast<std::uint8_t>(filler));
            // The length bytes are set after the fill, which would otherwise overwrite them. At
            // 255 each text runs as far as its length byte or the end of the record allows.
            record.bytes[faktura::kNamePart1] = 255;
            for (const std::size_t offset : faktura::kTextFields) {
                record.bytes[offset] = 255;
            }
            for (std::size_t row = 1; row <= faktura::kRowCount; ++row) {
                record.bytes[faktura::RowOffset(row)] = 255;
            }
            const TLineWriter writer;
            for (const bool quote : {false, true}) {
                // One byte more than the writer asked for serves as a guard: if it is no longer
                // 0xFF after the call, the writer went past its own limit. The size check alone
                // would miss a stray write beyond the size returned.
                std::string line(writer.MostLineSize(quote) + 1, '\xFF');
                const std::size_t size = writer.Write(line.data(), record, quote);
                EXPECT_LE(size, writer.MostLineSize(quote));
                EXPECT_EQ(line.back(), '\xFF');
                line.resize(size);
                EXPECT_EQ(line, test::FieldByFieldLine(record, quote));
            }
        }
    }
    SourceCodePage = cpWindows1250;
    TargetCodePage = cpWindows1250;
}

} // namespace
} // namespace korvan
