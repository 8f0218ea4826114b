#include "error_report.h"
#include "errors.h"

#include <gtest/gtest.h>

namespace korvan {
namespace {

TEST(ErrorReportText, AppendsAFullStopAfterACharacterAboveIt) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"Cannot create file /tmp/a.csv", "Cannot create file /tmp/a.csv."},
        {"Read beyond end of file", "Read beyond end of file."},
        {"'3-20' is not a valid integer value", "'3-20' is not a valid integer value."},
        {"I/O error 21", "I/O error 21."},
        {"Cannot create file /tmp/a/", "Cannot create file /tmp/a/."}, // "/" is 47
        {"Done.", "Done."},
        {"Done!", "Done!"},
        {"Plik (stary)", "Plik (stary)"},
        {"a-", "a-"},
        {"a,", "a,"},
        {"trailing blank ", "trailing blank "},
        {"", ""},
        {"Plik wynikowy: \xC5\xBC", "Plik wynikowy: \xC5\xBC."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorReportText(c.message), c.shown) << c.message;
    }
}

// A name in a message cannot break its lines or drive a terminal: control
// characters show as C escapes, everything else (Polish letters, "\" of
// Windows paths) as it is.
TEST(ShownName, ShowsControlCharactersAsEscapes) {
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"FAKT2007.REK", "FAKT2007.REK"},
        {"C:\\dane\\ż\xC3\xB3\xC5\x82\xC4\x87.rek", "C:\\dane\\ż\xC3\xB3\xC5\x82\xC4\x87.rek"},
        {"a\nb", "a\\nb"},
        {"a\r\tb", "a\\r\\tb"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"del\x7f", "del\\x7f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownName(c.name), c.shown);
    }
}

} // namespace
} // namespace korvan
