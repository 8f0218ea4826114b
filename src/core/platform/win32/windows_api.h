#pragma once

// Small helpers the Win32 implementations share: the API itself without its
// rarely used parts, the last error as an exception, handles that close
// themselves, and names turned into the wide form every call here takes.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/files.h"

#include <string>
#include <string_view>
#include <system_error>

namespace korvan::os::win32 {

[[noreturn]] inline void ThrowError(DWORD error, const char* what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

[[noreturn]] inline void ThrowLastError(const char* what) {
    ThrowError(::GetLastError(), what);
}

class Handle final {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsOpen()) {
            ::CloseHandle(handle_);
        }
        handle_ = handle;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// A name in the device namespace (\\.\NUL, \\.\pipe\name), which
// GetFullPathNameW also gives for NUL, CON and the ports.
inline bool IsDeviceName(const std::wstring& fullName) {
    return fullName.starts_with(L"\\\\.\\");
}

// How the file layer names standard input, for "-" as the invoice file: "<"
// and ">" can be in no Windows file name, so no file is ever taken for it.
inline constexpr std::string_view kStandardInputName = "<stdin>";

// UTF-8 to UTF-16; throws on bytes that are no UTF-8 (and on a NUL, which
// would end the name early and name another file).
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The name as the file calls take it: full, and in the long form ("\\?\")
// that lifts the limit of 260 characters. Throws ERROR_INVALID_NAME.
std::wstring FileName(const std::string& name);

// The folder that holds the file (a full name, as FileName gives).
std::wstring FolderOf(const std::wstring& fullName);

FileIdentity IdentityOf(HANDLE file);

// Writes every byte, however many calls that takes.
void WriteAll(HANDLE file, std::string_view bytes);

// Eight random hexadecimal digits, for a temporary file's name.
std::wstring UniqueHex();

// Deletes the files in folder whose names match pattern (wildcards as
// FindFirstFileW takes them), but for those another handle holds without
// sharing deletion: what killed runs left, not what live ones write.
void DeleteUnheldFiles(const std::wstring& folder, const std::wstring& pattern);

} // namespace korvan::os::win32
