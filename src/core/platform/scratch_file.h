#pragma once

// A private temporary file for a library that writes only to a file it opens
// by name: the program reads it back (SharedReadFile) once the library is
// done. Failures are std::system_error carrying the OS's own error number.

#include <memory>
#include <string>

namespace korvan::os {

// An empty file in the system's temporary folder, readable by this user only.
// It goes when the object goes; where the system allows, it has no name in any
// folder and a kill leaves nothing either (elsewhere the next scratch file
// removes what a killed run left).
class ScratchFile final {
public:
    ScratchFile();
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // The name a library opens it by, in UTF-8, and the program reads it by.
    const std::string& Name() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The system's temporary folder in the form a C library's narrow-character
// calls open (on Windows, the ANSI code page), for its own temporary files;
// empty where there is no such form.
std::string LibraryTemporaryFolder();

} // namespace korvan::os
