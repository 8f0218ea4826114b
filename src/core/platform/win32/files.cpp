#include "platform/files.h"

#include "platform/win32/windows_api.h"

namespace korvan::os {

using win32::FileName;
using win32::ThrowLastError;

namespace {

// Opened for nothing but its identity, folders too, whoever else holds it.
win32::Handle OpenForIdentity(const std::wstring& name) {
    return win32::Handle(
        ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

} // namespace

bool IsExistingFile(const std::string& name) {
    try {
        const DWORD attributes = ::GetFileAttributesW(FileName(name).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    } catch (const std::system_error&) {
        return false;
    }
}

std::optional<FileIdentity> IdentityOf(const std::string& name) {
    try {
        const win32::Handle file = OpenForIdentity(FileName(name));
        if (!file.IsOpen()) {
            return std::nullopt;
        }
        return win32::IdentityOf(file.Get());
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

SharedReadFile::SharedReadFile(const std::string& name) {
    const HANDLE file = ::CreateFileW(FileName(name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ThrowLastError("open");
    }
    handle_ = file;
}

SharedReadFile::~SharedReadFile() {
    if (handle_ != nullptr) {
        ::CloseHandle(handle_);
    }
}

FileIdentity SharedReadFile::Identity() const {
    return win32::IdentityOf(handle_);
}

std::uint64_t SharedReadFile::Position() const {
    LARGE_INTEGER position{};
    if (::SetFilePointerEx(handle_, LARGE_INTEGER{}, &position, FILE_CURRENT) == 0) {
        ThrowLastError("position");
    }
    return static_cast<std::uint64_t>(position.QuadPart);
}

std::uint64_t SharedReadFile::Size() const {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(handle_, &size) == 0) {
        ThrowLastError("size");
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t SharedReadFile::Read(void* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1U << 30));
        DWORD read = 0;
        if (::ReadFile(handle_, static_cast<char*>(buffer) + got, chunk, &read, nullptr) == 0) {
            ThrowLastError("read");
        }
        if (read == 0) {
            break;
        }
        got += read;
    }
    return got;
}

std::size_t SharedReadFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    std::size_t got = 0;
    while (got < size) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - got, 1U << 30));
        const std::uint64_t at = offset + got;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD read = 0;
        if (::ReadFile(handle_, static_cast<char*>(buffer) + got, chunk, &read, &where) == 0) {
            // Reading from an offset at the end is an error, not a read of nothing.
            if (::GetLastError() == ERROR_HANDLE_EOF) {
                break;
            }
            ThrowLastError("read");
        }
        if (read == 0) {
            break;
        }
        got += read;
    }
    return got;
}

void SharedReadFile::Close() {
    const HANDLE file = handle_;
    handle_ = nullptr;
    if (::CloseHandle(file) == 0) {
        ThrowLastError("close");
    }
}

} // namespace korvan::os
