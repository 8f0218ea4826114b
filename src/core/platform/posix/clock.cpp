/*
 * Breaks the current time down into the local calendar date.
 */
#include "platform/clock.h"

#include <ctime>

namespace korvan::os {

CalendarDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // tm counts months from 0 and years from 1900: 0 and 125 give 1 and 2025.
    return {static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_mon + 1),
            static_cast<unsigned>(local.tm_year + 1900)};
}

} // namespace korvan::os
