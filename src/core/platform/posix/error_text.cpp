#include "platform/error_text.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>

namespace korvan::os {

namespace {

// A locale object that frees itself.
class Locale final {
public:
    explicit Locale(locale_t locale) : locale_(locale) {}
    ~Locale() {
        if (locale_ != nullptr) {
            ::freelocale(locale_);
        }
    }
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

    locale_t Get() const { return locale_; }

private:
    locale_t locale_;
};

// The messages of the user's locale (LC_ALL, LC_MESSAGES, LANG) with UTF-8
// characters, whatever the locale's own character set; the C locale's
// English where the user's locale is not installed.
locale_t UserMessagesInUtf8() {
    locale_t messages = ::newlocale(LC_MESSAGES_MASK, "", nullptr);
    if (messages == nullptr) {
        messages = ::newlocale(LC_MESSAGES_MASK, "C", nullptr);
    }
    if (messages == nullptr) {
        return nullptr;
    }
    locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", messages);
    if (utf8 == nullptr) {
        ::freelocale(messages);
    }
    return utf8;
}

} // namespace

std::string SystemErrorText(int systemError) {
    const Locale locale(UserMessagesInUtf8());
    if (locale.Get() == nullptr) {
        return std::strerror(systemError);
    }
    return ::strerror_l(systemError, locale.Get());
}

} // namespace korvan::os

namespace korvan::os {

int LastCLibraryError() {
    return errno;
}

void ClearLastCLibraryError() {
    errno = 0;
}

} // namespace korvan::os
