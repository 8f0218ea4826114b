#include "platform/file_replacement.h"

#include "platform/win32/windows_api.h"

#include <cstdio>

namespace korvan::os {

using win32::Handle;
using win32::ThrowError;
using win32::ThrowLastError;

namespace {

// Temporary files are named for the file they replace (so that a later run
// finds what a killed one left of the same output) and are short whatever the
// target's name.
std::wstring TemporaryPrefix(const std::wstring& fullName) {
    std::uint32_t hash = 2166136261U; // FNV-1a over the UTF-16 code units
    for (const wchar_t c : fullName.substr(fullName.find_last_of(L'\\') + 1)) {
        hash = (hash ^ static_cast<std::uint16_t>(c)) * 16777619U;
    }
    wchar_t prefix[32];
    std::swprintf(prefix, 32, L".korvan2csv-%08lx-", static_cast<unsigned long>(hash));
    return prefix;
}

std::wstring TemporaryName(const std::wstring& folder, const std::wstring& prefix) {
    return folder + L"\\" + prefix + win32::UniqueHex() + L".tmp";
}

// The file an existing name leads to through symbolic links and junctions:
// that file is replaced, and the link stays, as the shell's "> name" writes
// through it. A name that leads nowhere yet stays as it is.
std::wstring FinalName(const std::wstring& fullName) {
    const Handle existing(
        ::CreateFileW(fullName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!existing.IsOpen()) {
        return fullName;
    }
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            existing.Get(), final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return fullName;
        }
        if (length < final.size()) {
            final.resize(length);
            return final;
        }
        final.resize(length);
    }
}

} // namespace

struct FileReplacement::State {
    std::wstring target;
    std::wstring folder;
    std::optional<FileIdentity> protectedFile;
    Handle file;
    std::wstring temporaryName; // empty when written in place

    // Dropped before its Commit, on every way out of a constructor too.
    ~State() { Discard(); }

    void RefuseIfTargetIsProtected() const;
    void RefuseIfTargetCannotBeReplaced() const;
    void RemoveStaleTemporaries(const std::wstring& prefix) const;
    void CreateTemporary();
    void Discard() noexcept;
};

void FileReplacement::State::RefuseIfTargetIsProtected() const {
    const Handle existing(
        ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (existing.IsOpen() && protectedFile && win32::IdentityOf(existing.Get()) == protectedFile) {
        throw ProtectedFileError();
    }
}

// A folder, a read-only file, or one another program holds without letting it
// be deleted (a spreadsheet that has it open) could never be replaced: refused
// before anything is written.
void FileReplacement::State::RefuseIfTargetCannotBeReplaced() const {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return; // a new file; a missing folder shows when the temporary file is made
    }
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        ThrowError(ERROR_ACCESS_DENIED, "create");
    }
    const Handle existing(::CreateFileW(target.c_str(), DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!existing.IsOpen()) {
        ThrowLastError("create");
    }
}

// What killed runs left behind. A running export holds its temporary file
// without sharing, so that one cannot be deleted here.
void FileReplacement::State::RemoveStaleTemporaries(const std::wstring& prefix) const {
    win32::DeleteUnheldFiles(folder, prefix + L"????????.tmp");
}

void FileReplacement::State::CreateTemporary() {
    const std::wstring prefix = TemporaryPrefix(target);
    RemoveStaleTemporaries(prefix);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::wstring name = TemporaryName(folder, prefix);
        file.Reset(::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.IsOpen()) {
            temporaryName = name;
            return;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) {
            ThrowLastError("create");
        }
    }
    ThrowError(ERROR_FILE_EXISTS, "create");
}

void FileReplacement::State::Discard() noexcept {
    file.Reset();
    if (!temporaryName.empty()) {
        ::DeleteFileW(temporaryName.c_str());
        temporaryName.clear();
    }
}

FileReplacement::FileReplacement(const std::string& target,
                                 std::optional<FileIdentity> protectedFile)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.target = win32::FileName(target);
    if (!win32::IsDeviceName(s.target)) {
        s.target = FinalName(s.target);
    }
    s.folder = win32::FolderOf(s.target);
    s.protectedFile = protectedFile;
    s.RefuseIfTargetIsProtected();
    if (win32::IsDeviceName(s.target)) {
        s.file.Reset(::CreateFileW(s.target.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
        if (!s.file.IsOpen()) {
            ThrowLastError("create");
        }
        return;
    }
    s.RefuseIfTargetCannotBeReplaced();
    s.CreateTemporary();
}

FileReplacement::~FileReplacement() = default;

// Only devices and pipes are written in place here, line by line: nothing of
// what they lead to is cut or replaced, so there is nothing to hold lines for.
bool FileReplacement::WritesInPlace() const {
    return false;
}

// Only devices are written in place here, and they hold what they are given.
void FileReplacement::Reserve(std::uint64_t /*size*/) {}

void FileReplacement::Write(std::string_view bytes) {
    win32::WriteAll(state_->file.Get(), bytes);
}

void FileReplacement::Commit() {
    State& s = *state_;
    if (s.temporaryName.empty()) {
        s.file.Reset();
        return;
    }
    if (::FlushFileBuffers(s.file.Get()) == 0) {
        ThrowLastError("flush");
    }
    s.file.Reset();
    // The target may have become the invoice file since the start.
    s.RefuseIfTargetIsProtected();
    if (::MoveFileExW(s.temporaryName.c_str(), s.target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        ThrowLastError("replace");
    }
    s.temporaryName.clear();
}

} // namespace korvan::os
