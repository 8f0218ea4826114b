/*
 * Checks three things: how a field's bytes become the text of a workbook cell, how a damaged
 * workbook is told from a complete one, and how lines of fields become a workbook on disk. The
 * damaged ones are built in memory by Zip, spoilt in one way each and judged through IsWhole. The
 * writer's tests add lines, commit, and read the result back with WorkbookIsWhole or, outside
 * Windows, with Python, so that the writer is not its own witness. The last test changes the
 * locale of the whole process and puts it back.
 */
#include "workbook_check.h"
#include "workbook_file.h"

#include "errors.h"
#include "platform/files.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace korvan {
namespace {

using test::TempDir;

TEST(WorkbookCellText, KeepsWhatXmlCannotHoldInTheFormatsEscape) {
    // Input is Windows-1250 bytes and the expected text is UTF-8: 0xB9 becomes "ą", and 0x81
    // becomes U+0081, the bytes C2 81. The NUL case gives its length, 3, since a plain literal
    // would end at the NUL.
    const std::pair<std::string, std::string> cases[] = {
        {"Nowak; \"ABC\"", "Nowak; \"ABC\""},
        {std::string("a\0b", 3), "a_x0000_b"},
        {"\r\n\t\x1f", "_x000D_\n\t_x001F_"},
        // A text that reads as an escape is escaped itself, also where the
        // escape of a control character would complete it.
        {"_x0041_", "_x005F_x0041_"},
        {"_X00e9_", "_x005F_X00e9_"},
        {"_x0041\x01", "_x005F_x0041_x0001_"},
        {"_x004_ _xZZZZ_ _x0041", "_x004_ _xZZZZ_ _x0041"},
        {"\xB9\xE6\xEA\xB3\xF1\xF3\x9C\xBF\x9F", "ąćęłńóśżź"},
        {"\x80\x81\x85\xFF", "€\xC2\x81…˙"},
        {"=1+1", "=1+1"},
    };
    for (const auto& [field, text] : cases) {
        EXPECT_EQ(WorkbookCellText(field), text) << field;
    }
}

// A zip archive of deflated parts, as the workbook's library writes them.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& parts) {
    // Zip stores numbers low byte first: 0x04034b50 in four bytes comes out as 50 4B 03 04, which
    // starts with "PK".
    const auto little = [](std::string& out, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    std::string archive;
    std::string directory;
    for (const auto& [name, content] : parts) {
        z_stream stream{};
        // Negative window bits give raw deflate data without zlib's own header and checksum, which
        // is what a zip entry holds.
        deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // With deflateBound bytes of room, a single deflate call with Z_FINISH takes the whole
        // part; the string is then cut to what was written.
        std::string packed(deflateBound(&stream, content.size()), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        stream.avail_in = static_cast<uInt>(content.size());
        stream.next_out = reinterpret_cast<Bytef*>(packed.data());
        stream.avail_out = static_cast<uInt>(packed.size());
        deflate(&stream, Z_FINISH);
        packed.resize(stream.total_out);
        deflateEnd(&stream);
        // The checksum covers the unpacked content, so a reader has to inflate the part to compare
        // it.
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(content.data()), content.size()));
        // Taken before the local header is appended, because the directory entry must point at
        // that header.
        const auto offset = static_cast<std::uint32_t>(archive.size());
        // These 26 bytes are the same in a part's local header and in its directory entry, so the
        // two cannot disagree.
        const auto fields = [&](std::string& out) {
            little(out, 20, 2);  // version needed
            little(out, 0, 2);   // flags
            little(out, 8, 2);   // deflated
            little(out, 0, 4);   // time and date
            little(out, crc, 4); //
            little(out, static_cast<std::uint32_t>(packed.size()), 4);
            little(out, static_cast<std::uint32_t>(content.size()), 4);
            little(out, static_cast<std::uint32_t>(name.size()), 2);
            little(out, 0, 2); // extra
        };
        little(archive, 0x04034b50, 4);
        fields(archive);
        archive += name + packed;
        little(directory, 0x02014b50, 4);
        little(directory, 20, 2); // version made by
        fields(directory);
        little(directory, 0, 2); // comment
        little(directory, 0, 2); // disk
        little(directory, 0, 2); // internal attributes
        little(directory, 0, 4); // external attributes
        little(directory, offset, 4);
        directory += name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    // The end record closes the archive. Its two disk numbers are written as one four-byte zero,
    // the part count appears twice, for this disk and in total, and the last two bytes are an
    // empty comment's length.
    little(archive, 0x06054b50, 4);
    little(archive, 0, 4);
    little(archive, static_cast<std::uint32_t>(parts.size()), 2);
    little(archive, static_cast<std::uint32_t>(parts.size()), 2);
    little(archive, static_cast<std::uint32_t>(directory.size()), 4);
    little(archive, directoryOffset, 4);
    little(archive, 0, 2);
    return archive;
}

// Each call overwrites the same book.xlsx, so a test can judge many archives in one folder, one
// after another.
bool IsWhole(const TempDir& dir, const std::string& bytes) {
    const std::string name = dir.File("book.xlsx");
    test::WriteFile(name, bytes);
    const os::SharedReadFile file(name);
    return WorkbookIsWhole(file);
}

// What the library leaves when a write to its temporary files fails: parts cut
// short, which it packs all the same.
TEST(WorkbookIsWhole, FindsAPartCutShortOrAnArchiveCutOrSpoilt) {
    TempDir dir;
    // This part ends in a line break and the next one does not; both must count as complete.
    const std::string sheet = "<?xml version=\"1.0\"?>\n<worksheet xmlns=\"x\"><sheetData>"
                              "<row r=\"1\"/></sheetData></worksheet>\n";
    const std::string types = "<?xml version=\"1.0\"?><Types><Default/></Types>";
    const std::string whole = Zip({{"[Content_Types].xml", types}, {"xl/sheet1.xml", sheet}});
    EXPECT_TRUE(IsWhole(dir, whole));

    // Ten bytes less leaves the sheet ending in "</w". Sizes and checksum are computed from the
    // cut text, so the archive itself is sound and only the XML gives the damage away.
    EXPECT_FALSE(IsWhole(dir, Zip({{"[Content_Types].xml", types},
                                   {"xl/sheet1.xml", sheet.substr(0, sheet.size() - 10)}})));
    EXPECT_FALSE(IsWhole(dir, Zip({{"[Content_Types].xml", types}, {"xl/sheet1.xml", ""}})));
    // Forty characters end just after the "</" of the closing tag, here in a part whose name does
    // not end in .xml.
    EXPECT_FALSE(IsWhole(dir, Zip({{"_rels/.rels", types.substr(0, 40)}})));
    EXPECT_FALSE(IsWhole(dir, ""));
    EXPECT_FALSE(IsWhole(dir, whole.substr(0, whole.size() / 2)));
    // One missing byte already breaks the end record, though every part is still there.
    EXPECT_FALSE(IsWhole(dir, whole.substr(0, whole.size() - 1)));
    std::string spoilt = whole;
    // A local header is 30 bytes, the signature and the 26 shared ones, followed by the name of
    // 19, so the data starts at 49 and byte 54 is changed. Headers and directory stay intact.
    const std::size_t data = 30 + std::string("[Content_Types].xml").size();
    spoilt[data + 5] = static_cast<char>(spoilt[data + 5] ^ 0x01); // the first part's data
    EXPECT_FALSE(IsWhole(dir, spoilt));
}

TEST(WorkbookFile, TheWorkbookItMakesIsWholeAndReplacesTheOldFileOnlyOnCommit) {
    TempDir dir;
    const std::string name = dir.File("faktury.xlsx");
    test::WriteFile(name, "old");
    {
        TWorkbookFile book(TOutputFile(name, std::nullopt));
        book.Add("Nowak;\"a;b\";;x;");
        EXPECT_EQ(book.Lines(), 1U);
        // Adding lines must not touch the file under its final name.
        EXPECT_EQ(test::ReadFile(name), "old");
        // Dropped unfinished: the old file stays.
    }
    EXPECT_EQ(test::ReadFile(name), "old");
    {
        TWorkbookFile book(TOutputFile(name, std::nullopt));
        book.AddAll(3, [](std::size_t i) { return i == 1 ? ";;" : "Kowalski;\"\"\"\";"; });
        book.Commit();
    }
    const os::SharedReadFile made(name);
    EXPECT_TRUE(WorkbookIsWhole(made));
    EXPECT_EQ(test::ReadFile(name).substr(0, 2), "PK");
    // Neither the dropped workbook nor the committed one may leave a temporary file beside the
    // result.
    EXPECT_EQ(test::FolderEntries(dir.Path()), std::vector<std::string>{"faktury.xlsx"});
}

#ifndef _WIN32
// Past the rows of one sheet the rows go on in the next, read back here by
// openpyxl: the sheets' names, the first sheet full, the second's rows.
TEST(WorkbookFile, RowsBeyondASheetsLastGoOnInTheNextSheet) {
    TempDir dir;
    const std::string name = dir.File("many.xlsx");
    {
        TWorkbookFile book(TOutputFile(name, std::nullopt));
        // Fills the first sheet exactly, so the very next line has to open the second one.
        for (std::uint32_t i = 0; i < TWorkbookFile::kSheetRows; ++i) {
            book.Add("a;");
        }
        book.Add("Nowak;1;");
        book.Add("\"0012\";");
        book.Commit();
    }
    // Python prints strings in quotes, so '1' and '0012' show that the cells were stored as text
    // and kept their leading zeros.
    EXPECT_EQ(test::PythonOutput("import sys, openpyxl\n"
                                 "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                                 "print(book.sheetnames, book['Faktury'].max_row)\n"
                                 "for row in book['Faktury 2'].iter_rows(values_only=True):\n"
                                 "    print([value for value in row if value is not None])\n",
                                 name),
              "['Faktury', 'Faktury 2'] 1048576\n"
              "['Nowak', '1']\n['0012']\n");
}

// The window runs in the user's locale, whose decimal comma the C library would
// write into the column widths and page margins, which Excel and openpyxl then
// refuse.
TEST(WorkbookFile, NumbersHaveADecimalPointInALocaleWithAComma) {
    // Copied into a string, because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "pl_PL.UTF-8") == nullptr) {
        GTEST_SKIP() << "no pl_PL.UTF-8 locale (tools/deps.sh makes it)";
    }
    // Without a decimal comma in force the test would pass while proving nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    TempDir dir;
    const std::string name = dir.File("faktury.xlsx");
    {
        TWorkbookFile book(TOutputFile(name, std::nullopt));
        book.Add("Nowak;1,5;");
        book.Commit();
    }
    // Writing the workbook must leave the caller's locale as it was.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    std::setlocale(LC_ALL, previous.c_str());
    // The first value printed guards against a pattern that matches nothing; the list holds each
    // number with other characters than digits and points, so a width of "9,14" would appear in
    // it.
    EXPECT_EQ(
        test::PythonOutput(
            "import re, sys, zipfile\n"
            "xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
            "numbers = re.findall(r' (?:width|left|right|top|bottom|header|footer)=\"([^\"]*)\"', "
            "xml)\n"
            "print(len(numbers) > 0, [n for n in numbers if not re.fullmatch(r'[0-9.]+', n)])\n",
            name),
        "True []\n");
}
#endif

} // namespace
} // namespace korvan
