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

} // namespace korvan::os
