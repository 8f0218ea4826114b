#include "platform/error_text.h"

#include "platform/win32/windows_api.h"

#include <cerrno>
#include <cstdlib>

namespace korvan::os {

namespace {

// The failure a Windows user meets most: the CSV open in a spreadsheet, or the
// invoice file in KORVAN. The system's words for it name no remedy.
constexpr const char* kHeldOpen =
    "Plik jest otwarty w innym programie (na przykład w Excelu). Zamknij go tam i spróbuj "
    "ponownie.";

// Frees what FormatMessageW allocated.
class LocalText final {
public:
    LocalText() = default;
    ~LocalText() { ::LocalFree(text_); }
    LocalText(const LocalText&) = delete;
    LocalText& operator=(const LocalText&) = delete;

    wchar_t** Receiver() { return &text_; }
    const wchar_t* Get() const { return text_; }

private:
    wchar_t* text_ = nullptr;
};

} // namespace

std::string SystemErrorText(int systemError) {
    if (systemError == ERROR_SHARING_VIOLATION || systemError == ERROR_LOCK_VIOLATION) {
        return kHeldOpen;
    }
    LocalText text;
    // Language 0: the user's own, then the system's, then English.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<wchar_t*>(text.Receiver()), 0,
        nullptr);
    std::wstring_view words(text.Get(), length);
    while (!words.empty() &&
           (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ')) {
        words.remove_suffix(1);
    }
    return win32::Narrow(words);
}

} // namespace korvan::os

namespace korvan::os {

int LastCLibraryError() {
    return static_cast<int>(_doserrno);
}

void ClearLastCLibraryError() {
    errno = 0;
    _doserrno = 0;
}

} // namespace korvan::os
