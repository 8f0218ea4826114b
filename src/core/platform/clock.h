#pragma once

#include <string>

namespace korvan::os {

struct CalendarDate {
    unsigned day;
    unsigned month;
    unsigned year;
};

// Today's date by the local clock.
CalendarDate LocalToday();

// The user's collation locale as POSIX defines it (LC_ALL, else LC_COLLATE,
// else LANG), without its encoding and modifier: "pl_PL" for "pl_PL.UTF-8".
// Empty when none is set.
std::string CollationLocaleName();

} // namespace korvan::os
