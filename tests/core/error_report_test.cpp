#include "error_report.h"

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

} // namespace
} // namespace korvan
