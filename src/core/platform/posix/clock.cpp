#include "platform/clock.h"

#include <cstdlib>
#include <ctime>

namespace korvan::os {

CalendarDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {static_cast<unsigned>(local.tm_mday), static_cast<unsigned>(local.tm_mon + 1),
            static_cast<unsigned>(local.tm_year + 1900)};
}

std::string CollationLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            const std::string name = value;
            return name.substr(0, name.find_first_of(".@"));
        }
    }
    return {};
}

} // namespace korvan::os
