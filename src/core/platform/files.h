#pragma once

// File access for the export. Failures are std::system_error carrying the
// OS's own error number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvan::os {

// Which file a name or handle leads to, whatever it was called: links,
// relative paths and second names all give the same identity.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// True when name exists and is not a folder.
bool IsExistingFile(const std::string& name);

// The identity of the file the name leads to now; none when it leads nowhere.
std::optional<FileIdentity> IdentityOf(const std::string& name);

// A file opened for reading only, leaving others free to read and write it.
class SharedReadFile final {
public:
    // What was opened: a file that can be read anywhere, a stream that can only
    // be read in order to its end (a pipe, a named pipe, a socket), or neither
    // (a device).
    enum class Kind { File, Stream, Other };

    // A named pipe waits for its writer, as the shell's "< pipe" does.
    explicit SharedReadFile(const std::string& name);
    ~SharedReadFile();
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;

    // Of the open file itself, so that renaming or relinking its name later
    // cannot change the answer; none for a stream that has none (a Windows pipe).
    std::optional<FileIdentity> Identity() const;
    Kind OpenedKind() const { return kind_; }
    std::uint64_t Position() const;
    std::uint64_t Size() const;
    // Reads until size bytes are in or the file ends; returns how many came.
    std::size_t Read(void* buffer, std::size_t size);
    // The same, from offset, leaving the position alone.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
    void Close();

private:
#ifdef _WIN32
    void* handle_ = nullptr; // a HANDLE
#else
    int fd_;
#endif
    Kind kind_ = Kind::File;
};

} // namespace korvan::os
