/*
 * Checks how the text in a file field becomes one file name. The first test hands FieldFileName a
 * lookup over a fixed set of names, so the disk plays no part; the second leaves that argument out
 * and works with real files in a temporary folder. A text that names an existing file is taken
 * whole; otherwise blanks at its ends are dropped and double quotes group words.
 */
#include "field_file_name.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvan {
namespace {

TEST(FieldFileName, YieldsTheNameAFieldTextStandsFor) {
    // The second name would be missed if the ends were trimmed before the lookup.
    const std::set<std::string> existing = {"/home/anna/moje dane/FAKT2007.REK", "  spaced  "};
    const auto exists = [&](const std::string& name) { return existing.count(name) > 0; };
    const struct {
        std::string text;
        std::string name;
    } cases[] = {
        {"/home/anna/FAKT2007.REK", "/home/anna/FAKT2007.REK"},
        {"\"/home/anna/moje dane/FAKT2007.REK\"", "/home/anna/moje dane/FAKT2007.REK"},
        {"/home/anna/moje dane/FAKT2007.REK", "/home/anna/moje dane/FAKT2007.REK"},
        {"  spaced  ", "  spaced  "},
        // Typed with a blank, no such file yet: the whole name, not its first word.
        {"/home/anna/wyniki eksportu/faktury.csv", "/home/anna/wyniki eksportu/faktury.csv"},
        {" \t/tmp/a b.csv \r\n", "/tmp/a b.csv"},
        {"", ""},
        {"    ", ""},
        {"\x01\x1f ", ""},
        // With double quotes the first word counts, quotes grouping.
        {"\"/tmp/a b.csv\" reszta", "/tmp/a b.csv"},
        {"  \"\"\"\" \"/tmp/x y\"", "/tmp/x y"},
        {"/tmp/\"a b\"c d", "/tmp/a bc"},
        {"\"/tmp/unclosed name", "/tmp/unclosed name"},
        {"\"\"", ""},
        {"\"", ""},
        {"a\"\"b c\"", "ab"},
        {"\"\xB1\xEA\" x", "\xB1\xEA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldFileName(c.text, exists), c.name) << "text [" << c.text << "]";
    }
}

TEST(FieldFileName, AsksTheFileSystemWhetherTheWholeTextIsAFile) {
    test::TempDir dir;
    const std::string spaced = dir.File(" lead.csv");
    test::WriteFile(spaced, "");
    EXPECT_EQ(FieldFileName(spaced), spaced);
    // No such file exists, so the blank at the end goes; the one after the slash is inside the
    // name and stays.
    EXPECT_EQ(FieldFileName(dir.File(" other.csv ")), dir.File(" other.csv"));
    // A folder is no file.
    EXPECT_EQ(FieldFileName(" " + dir.Path() + " "), dir.Path());
}

} // namespace
} // namespace korvan
