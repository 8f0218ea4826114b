/*
 * Makes a scratch file in TMPDIR, or in /tmp when that is unset or empty. The constructor first
 * tries a file without a name in the folder and falls back to a named one, which State's
 * destructor unlinks. Either way State keeps the descriptor open for the object's life.
 */
#include "platform/scratch_file.h"

#include "platform/posix/file_descriptor.h"
#include "platform/posix/system_call.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace korvan::os {

namespace {

std::string TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

} // namespace

struct ScratchFile::State {
    posix::FileDescriptor file;
    std::string name;
    bool named = false; // where the file system has no nameless files

    ~State() {
        if (named) {
            ::unlink(name.c_str());
        }
    }
};

ScratchFile::ScratchFile() : state_(std::make_unique<State>()) {
    const std::string folder = TemporaryFolder();
    // Nameless, and reached by the library through its descriptor's name.
    state_->file.Reset(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (state_->file.IsOpen()) {
        // This name leads to the file only while the descriptor is open, and only within this
        // process.
        state_->name = "/proc/self/fd/" + std::to_string(state_->file.Get());
        return;
    }
    // These two errors mean that the file system or the kernel has no O_TMPFILE; others are
    // thrown.
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        posix::ThrowLastError("open");
    }
    std::string name = folder + "/korvan2csv-XXXXXX";
    state_->file.Reset(::mkostemp(name.data(), O_CLOEXEC));
    if (!state_->file.IsOpen()) {
        posix::ThrowLastError("mkostemp");
    }
    // Copied after the call, because mkostemp writes the final name over the X's.
    state_->name = name;
    state_->named = true;
}

ScratchFile::~ScratchFile() = default;

const std::string& ScratchFile::Name() const {
    return state_->name;
}

const std::string& ScratchFile::LibraryName() const {
    return state_->name;
}

std::string LibraryTemporaryFolder() {
    return TemporaryFolder();
}

} // namespace korvan::os
