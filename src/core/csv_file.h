#pragma once

#include "platform/files.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvan::os {
class FileReplacement;
}

namespace korvan {

enum class TCsvEncoding { ceWindows1250, ceUtf8 };
using enum TCsvEncoding;

// How the CSV's bytes are written. The defaults give the file the windowed
// program writes: Windows-1250, fields as they are.
struct TCsvFormat {
    TCsvEncoding encoding = ceWindows1250;
    bool byteOrderMark = false; // UTF-8 only: EF BB BF before the first line
    bool quote = false;         // fields that need it in double quotes

    friend bool operator==(const TCsvFormat&, const TCsvFormat&) = default;
};

// Marks the CSV that goes to standard output, with no file to replace.
struct StandardOutput {};

// The CSV file being made: lines go out as they are added, each followed by
// CR LF, and replace the old file on Commit. Raises EFCreateError when the file
// cannot be created or is, at any moment up to its replacement, the invoice
// file; EWriteError when writing fails. Either way an existing file keeps its
// old contents unless it is written in place. Dropped without Commit, it leaves
// the old file as it was.
class TCsvFile final {
public:
    TCsvFile(const std::string& name, std::optional<os::FileIdentity> invoiceFile,
             TCsvFormat format = {});
    // Standard output is refused like a file when it leads to the invoice file.
    TCsvFile(StandardOutput, std::optional<os::FileIdentity> invoiceFile, TCsvFormat format);
    ~TCsvFile();
    TCsvFile(const TCsvFile&) = delete;
    TCsvFile& operator=(const TCsvFile&) = delete;

    // Where the file can only be written in place, the first line cuts it:
    // such a caller keeps its lines until it can write them all.
    bool WritesInPlace() const;
    // A Windows-1250 line, written in the file's encoding.
    void Add(std::string_view line);
    // Lines 0 to count - 1 as Add would add them; written in place, the whole
    // new file is reserved before the old contents are touched.
    void AddAll(std::size_t count, const std::function<std::string_view(std::size_t)>& lineAt);
    void Commit();
    // The lines added so far.
    std::uint64_t Lines() const { return lines_; }

private:
    void Start(const TCsvFormat& format);
    void AppendLine(std::string& out, std::string_view line) const;
    std::size_t LineSize(std::string_view line) const;
    void Reserve(std::uint64_t size);
    void Flush();
    void WriteOut(std::string_view bytes);

    std::string name_;
    std::unique_ptr<os::FileReplacement> file_; // none for standard output
    TCsvEncoding encoding_ = ceWindows1250;
    std::string pending_;
    std::uint64_t lines_ = 0;
};

} // namespace korvan
