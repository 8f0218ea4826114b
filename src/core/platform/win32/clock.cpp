/*
 * Takes today's date from the system's local time, not UTC.
 */
#include "platform/clock.h"

#include "platform/win32/windows_api.h"

namespace korvan::os {

CalendarDate LocalToday() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wDay, now.wMonth, now.wYear};
}

} // namespace korvan::os
