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
    if (name == win32::kStandardInputName) {
        const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
        return input != nullptr && input != INVALID_HANDLE_VALUE;
    }
    try {
        const std::wstring full = FileName(name);
        // Devices and pipes (\\.\NUL, \\.\pipe\name) have no attributes to
        // ask for; whether they can be read shows when they are opened.
        if (win32::IsDeviceName(full)) {
            return true;
        }
        const DWORD attributes = ::GetFileAttributesW(full.c_str());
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

namespace {

// A handle of its own on standard input, closed with the file.
HANDLE DuplicateStandardInput() {
    HANDLE own = INVALID_HANDLE_VALUE;
    const HANDLE process = ::GetCurrentProcess();
    if (::DuplicateHandle(process, ::GetStdHandle(STD_INPUT_HANDLE), process, &own, 0, FALSE,
                          DUPLICATE_SAME_ACCESS) == 0) {
        return INVALID_HANDLE_VALUE;
    }
    return own;
}

} // namespace

SharedReadFile::SharedReadFile(const std::string& name) {
    const bool standardInput = name == win32::kStandardInputName;
    const HANDLE file =
        standardInput ? DuplicateStandardInput()
                      : ::CreateFileW(FileName(name).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ThrowLastError("open");
    }
    handle_ = file;
    // A pipe (\\.\pipe\name) is a stream; NUL, CON and the ports are neither.
    switch (::GetFileType(file)) {
    case FILE_TYPE_DISK:
        // Standard input is read from where it stands, as type reads it.
        kind_ = standardInput ? Kind::Stream : Kind::File;
        break;
    case FILE_TYPE_PIPE:
        kind_ = Kind::Stream;
        break;
    default:
        kind_ = Kind::Other;
        break;
    }
}

SharedReadFile::~SharedReadFile() {
    if (handle_ != nullptr) {
        ::CloseHandle(handle_);
    }
}

// A pipe is no file: nothing a CSV could be written over.
std::optional<FileIdentity> SharedReadFile::Identity() const {
    if (kind_ == Kind::Stream) {
        return std::nullopt;
    }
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

namespace {

// Reads until size bytes are in or the file ends: readSome(at, room, done,
// &read) reads once, done bytes in, as ReadFile does.
template <typename ReadSome>
std::size_t ReadUntilFull(void* buffer, std::size_t size, ReadSome readSome) {
    std::size_t got = 0;
    while (got < size) {
        const auto room = static_cast<DWORD>(std::min<std::size_t>(size - got, 1U << 30));
        DWORD read = 0;
        if (readSome(static_cast<char*>(buffer) + got, room, got, &read) == 0) {
            // Reading from an offset at the end is an error, not a read of
            // nothing; so is reading a pipe whose writer has closed it.
            if (::GetLastError() == ERROR_HANDLE_EOF || ::GetLastError() == ERROR_BROKEN_PIPE) {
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

} // namespace

std::size_t SharedReadFile::Read(void* buffer, std::size_t size) {
    return ReadUntilFull(buffer, size, [this](char* at, DWORD room, std::size_t, DWORD* read) {
        return ::ReadFile(handle_, at, room, read, nullptr);
    });
}

std::size_t SharedReadFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    return ReadUntilFull(buffer, size, [&](char* at, DWORD room, std::size_t done, DWORD* read) {
        const std::uint64_t from = offset + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(from);
        where.OffsetHigh = static_cast<DWORD>(from >> 32);
        return ::ReadFile(handle_, at, room, read, &where);
    });
}

void SharedReadFile::Close() {
    const HANDLE file = handle_;
    handle_ = nullptr;
    if (::CloseHandle(file) == 0) {
        ThrowLastError("close");
    }
}

} // namespace korvan::os
