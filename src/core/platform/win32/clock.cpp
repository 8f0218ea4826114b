#include "platform/clock.h"

#include "platform/win32/windows_api.h"

namespace korvan::os {

CalendarDate LocalToday() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return {now.wDay, now.wMonth, now.wYear};
}

// The user's default locale ("pl-PL"): Windows has no variables for it.
std::string CollationLocaleName() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0) {
        return {};
    }
    return win32::Narrow(name);
}

} // namespace korvan::os
