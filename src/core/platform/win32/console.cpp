#include "platform/console.h"

#include "platform/win32/windows_api.h"

#include <shellapi.h>

namespace korvan::os {

std::vector<std::string> CommandLineArguments(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) {
        args.push_back(win32::Narrow(wide[i]));
    }
    ::LocalFree(wide);
    return args;
}

// A Windows handle is never reused as a standard stream.
void HoldClosedStandardStreams() {}

int WriteMessage(MessageStream stream, std::string_view text) {
    const HANDLE out =
        ::GetStdHandle(stream == MessageStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (text.empty()) {
        return 0;
    }
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        return ERROR_INVALID_HANDLE;
    }
    DWORD mode = 0;
    if (::GetConsoleMode(out, &mode) != 0) {
        // A console shows characters whatever its code page (852 in a Polish
        // cmd.exe). Bytes that are no UTF-8 show as replacement characters.
        const int size = static_cast<int>(text.size());
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
        DWORD written = 0;
        if (::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) ==
            0) {
            return static_cast<int>(::GetLastError());
        }
        return 0;
    }
    // Redirected to a file or a pipe: UTF-8, as the CSV's own names are.
    try {
        win32::WriteAll(out, text);
    } catch (const std::system_error& error) {
        return error.code().value();
    }
    return 0;
}

} // namespace korvan::os
