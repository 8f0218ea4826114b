// Holds a file open the way another program would, until it is ended:
//   hold-file FILE none|read|readwrite READY
// opens FILE for reading and writing, sharing nothing, reading only (as a
// spreadsheet holds the file it shows) or reading and writing, then creates
// READY and waits.

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

int main() {
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (count != 4) {
        return 2;
    }
    DWORD sharing = 0;
    if (std::wcscmp(args[2], L"read") == 0) {
        sharing = FILE_SHARE_READ;
    } else if (std::wcscmp(args[2], L"readwrite") == 0) {
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    const HANDLE held = ::CreateFileW(args[1], GENERIC_READ | GENERIC_WRITE, sharing, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        return 1;
    }
    const HANDLE ready =
        ::CreateFileW(args[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ::CloseHandle(ready);
    ::Sleep(INFINITE);
    return 0;
}
