/*
 * Turns names between UTF-8 and UTF-16, writes buffers whole and clears leftover files for the
 * Win32 code around it. A name goes through Widen, then FileName makes it absolute and adds the
 * long-form prefix, and FolderOf cuts the folder from that result. A failed write or identity
 * query throws std::system_error, whereas DeleteUnheldFiles passes over its failures silently.
 */
#include "platform/win32/windows_api.h"

#include <cstdio>
#include <limits>
#include <random>

namespace korvan::os::win32 {

std::wstring Widen(std::string_view utf8) {
    // MultiByteToWideChar fails on a length of 0, so an empty name returns here; FileName is what
    // refuses it.
    if (utf8.empty()) {
        return {};
    }
    if (utf8.find('\0') != std::string_view::npos ||
        utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        ThrowError(ERROR_INVALID_NAME, "name");
    }
    const int size = static_cast<int>(utf8.size());
    // With no output buffer this call only counts. MB_ERR_INVALID_CHARS makes malformed UTF-8 give
    // 0 instead of replacement characters.
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length == 0) {
        ThrowError(ERROR_INVALID_NAME, "name");
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring FileName(const std::string& name) {
    const std::wstring wide = Widen(name);
    if (wide.empty()) {
        ThrowError(ERROR_INVALID_NAME, "name");
    }
    const DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        ThrowLastError("name");
    }
    std::wstring full(length, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    // The sizing call counts the closing NUL and this one does not: C:\a.csv gives 9, then 8, so
    // the spare character is cut off.
    full.resize(written);
    // Devices ("\\.\NUL") and names already in the long form stay as they are.
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) {
        return full;
    }
    if (full.starts_with(L"\\\\")) {
        // \\server\share\a.csv loses its two leading backslashes and becomes
        // \\?\UNC\server\share\a.csv.
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

std::wstring FolderOf(const std::wstring& fullName) {
    const std::size_t slash = fullName.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring(L".") : fullName.substr(0, slash);
}

FileIdentity IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(file, &information) == 0) {
        ThrowLastError("identity");
    }
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

void WriteAll(HANDLE file, std::string_view bytes) {
    constexpr std::size_t kMostPerCall = std::size_t{1} << 30;
    while (!bytes.empty()) {
        const auto chunk = static_cast<DWORD>(std::min(bytes.size(), kMostPerCall));
        DWORD written = 0;
        if (::WriteFile(file, bytes.data(), chunk, &written, nullptr) == 0) {
            ThrowLastError("write");
        }
        // A successful write of nothing would leave bytes as it was and loop forever.
        if (written == 0) {
            ThrowError(ERROR_WRITE_FAULT, "write");
        }
        bytes.remove_prefix(written);
    }
}

std::wstring UniqueHex() {
    wchar_t unique[16];
    // The width of eight keeps leading zeros (0x2A gives 0000002a), which patterns with eight
    // question marks rely on.
    std::swprintf(unique, 16, L"%08lx", static_cast<unsigned long>(std::random_device{}()));
    return unique;
}

void DeleteUnheldFiles(const std::wstring& folder, const std::wstring& pattern) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    // Results are ignored on purpose: a file still held fails to delete and the search moves on.
    do {
        ::DeleteFileW((folder + L"\\" + found.cFileName).c_str());
    } while (::FindNextFileW(search, &found) != 0);
    ::FindClose(search);
}

} // namespace korvan::os::win32
