#pragma once

#include "platform/files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvan::os {

// Raised when the file a replacement would overwrite is the one it must keep.
class ProtectedFileError final : public std::runtime_error {
public:
    ProtectedFileError() : std::runtime_error("the target is the protected file") {}
};

// Gives a file new contents without ever leaving it half-written: the bytes go
// to a temporary file beside it, nameless where the file system allows, which
// replaces it on Commit. Where the folder lets the file be written but not
// replaced (no new files allowed, or a sticky folder and someone else's file),
// it is written in place instead. Dropped without Commit, the target keeps its
// old contents and no temporary file stays behind.
class FileReplacement final {
public:
    // Throws std::system_error when the target cannot be created or replaced (a
    // folder, a read-only file, a missing folder, no permission), and
    // ProtectedFileError when it is the protected file, then and at Commit.
    FileReplacement(const std::string& target, std::optional<FileIdentity> protectedFile);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // True when the target is a file written over in place: it is then cut to
    // nothing at the first Write or at Commit, not before, and a failure after
    // that leaves it incomplete. Devices and pipes are written in place too,
    // but hold nothing to lose: for them it is false.
    bool WritesInPlace() const;
    // Makes sure, before the old contents are touched, that size bytes will fit
    // where the target is written in place (a full disk or a file-size limit
    // then fails here, the old file whole); the target is then written over
    // and cut to its new size at Commit. Nothing where the file system cannot
    // reserve, or where the target is replaced or a device.
    void Reserve(std::uint64_t size);
    void Write(std::string_view bytes);
    void Commit();

private:
    struct State; // what the platform needs: handles, names, the kind of writing
    std::unique_ptr<State> state_;
};

} // namespace korvan::os
