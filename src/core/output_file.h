#pragma once

#include "platform/files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvan::os {
class FileReplacement;
}

namespace korvan {

// Marks the output that goes to standard output, with no file to replace.
struct StandardOutput {};

// Where an export's bytes go: a file whose old contents they replace on
// Commit, or standard output. Raises EFCreateError when the file cannot be
// created or is, at any moment up to its replacement, the invoice file;
// EWriteError when writing fails. Either way an existing file keeps its old
// contents unless it is written in place. Dropped without Commit, it leaves the
// old file as it was.
class TOutputFile final {
public:
    TOutputFile(const std::string& name, std::optional<os::FileIdentity> invoiceFile);
    // Standard output is refused like a file when it leads to the invoice file.
    TOutputFile(StandardOutput, std::optional<os::FileIdentity> invoiceFile);
    ~TOutputFile();
    TOutputFile(TOutputFile&&) noexcept;
    TOutputFile& operator=(TOutputFile&&) noexcept;

    // Where the file can only be written in place, the first write cuts it:
    // such a caller keeps its bytes until it can write them all.
    bool WritesInPlace() const;
    // Written in place, makes sure size bytes will fit before the old contents
    // are touched; nothing otherwise.
    void Reserve(std::uint64_t size);
    void Write(std::string_view bytes);
    void Commit();

private:
    std::string name_;
    std::unique_ptr<os::FileReplacement> file_; // none for standard output
};

} // namespace korvan
