#pragma once

// Every call into the operating system that the export makes goes through
// here, so that another platform needs only this file pair replaced.
// Failures are std::system_error with the OS's error number.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvan::os {

struct CalendarDate {
    unsigned day;
    unsigned month;
    unsigned year;
};

CalendarDate LocalToday();

// The user's collation locale as POSIX defines it (LC_ALL, else LC_COLLATE,
// else LANG), without its encoding and modifier: "pl_PL" for "pl_PL.UTF-8".
// Empty when none is set.
std::string CollationLocaleName();

// True when name exists and is not a folder.
bool IsExistingFile(const std::string& name);

// True when both names exist and lead to the same file, however spelled
// (links and relative paths included).
bool IsSameFile(const std::string& first, const std::string& second);

// The code of the I/O error table for an OS error number.
int InOutErrorCode(int systemError);

// Zeroed memory for a large working buffer, asked of the OS in large pages
// where it offers them: touching a buffer of tens of megabytes page by page
// otherwise costs more than filling it.
class LargeBuffer final {
public:
    explicit LargeBuffer(std::size_t bytes);
    ~LargeBuffer();
    LargeBuffer(const LargeBuffer&) = delete;
    LargeBuffer& operator=(const LargeBuffer&) = delete;

    void* Data() const { return data_; }

private:
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
};

// A file opened for reading only, leaving others free to read and write it.
class SharedReadFile final {
public:
    explicit SharedReadFile(const std::string& name);
    ~SharedReadFile();
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;

    std::uint64_t Position() const;
    std::uint64_t Size() const;
    // Reads until size bytes are in or the file ends; returns how many came.
    std::size_t Read(void* buffer, std::size_t size);
    void Close();

private:
    int fd_;
};

// Gives a file new contents without ever leaving it half-written: the bytes go
// to a temporary file beside it, which replaces it on Commit. Where the folder
// allows no new file but the existing file may be written, it is written in
// place instead. Dropped without Commit, the target keeps its old contents.
class FileReplacement final {
public:
    // Throws when the target cannot be created or replaced: a folder, a
    // read-only file, a missing folder, no permission.
    explicit FileReplacement(const std::string& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The pieces one after the other, in as few calls as the OS allows.
    void Write(std::span<const std::string_view> pieces);
    void Commit();

private:
    // 0, or the OS's error number when no temporary file could be made.
    int CreateTemporary();
    void OpenInPlace();
    void Discard() noexcept;

    std::string target_;
    std::string temporary_; // empty when writing in place
    int fd_ = -1;
};

} // namespace korvan::os
