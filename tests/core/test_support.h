#pragma once

#include "invoice_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/types.h>
#endif

namespace korvan::test {

// Builds invoice records field by field, at the offsets the reader uses.
class RecordBuilder {
public:
    RecordBuilder& Date(unsigned day, unsigned month, unsigned year);
    // A length-prefixed text; the length byte is the text's size.
    RecordBuilder& Text(std::size_t offset, const std::string& text);
    RecordBuilder& Byte(std::size_t offset, std::uint8_t value);
    RecordBuilder& Row(std::size_t row, const std::string& text);

    const TFaktura& Record() const { return record_; }
    std::string Bytes() const;

private:
    TFaktura record_{};
};

std::string Concat(const std::vector<RecordBuilder>& records);

// A fresh folder, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Names are bytes, UTF-8 on Windows, as the program takes them.
std::filesystem::path Path(const std::string& utf8);
std::string Utf8(const std::filesystem::path& path);

// Windows-1250 text as UTF-8, by the system's own converter (ICU's, or
// Windows' own there) rather than ours.
std::string SystemUtf8FromWindows1250(const std::string& text);

void WriteFile(const std::string& name, const std::string& bytes);
// The lines as a CSV written by the program's own writer, in one go.
void WriteCsv(const std::string& name, const std::vector<std::string_view>& lines);
std::string ReadFile(const std::string& name);
bool Exists(const std::string& name);
std::vector<std::string> FolderEntries(const std::string& folder);

#ifndef _WIN32
// Starts a program with its standard output and error sent to the named
// files ("/dev/null" to drop them), standard output opened with outFlags.
// Returns the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& outName,
            const std::string& errName, int outFlags = O_WRONLY | O_CREAT | O_TRUNC);

// What Debian's Python prints running script with file as sys.argv[1] ("python
// failed" where it does not end well): a reader of the program's files that
// shares none of its code.
std::string PythonOutput(const std::string& script, const std::string& file);

// Runs body in a forked child and returns its exit status (or 128 + signal).
// With dropPrivileges, a child running as root first becomes "nobody", so
// that file permissions hold for it as they do for an ordinary user.
int RunInChild(const std::function<int()>& body, bool dropPrivileges = false);

// Sets or clears the append-only flag (chattr +a) of a folder; false where the
// file system or the caller's rights do not allow it.
bool SetAppendOnly(const std::string& folder, bool on);
#endif

} // namespace korvan::test

// Checks both the type and the message of an exception.
#define EXPECT_THROW_MSG(statement, type, message)                                                 \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << "expected " #type;                                                    \
        } catch (const type& error) {                                                              \
            EXPECT_EQ(std::string(error.what()), std::string(message));                            \
        }                                                                                          \
    } while (false)
