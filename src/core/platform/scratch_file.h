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

    // The name the program reads it by, in UTF-8.
    const std::string& Name() const;
    // The name a C library opens it by with its narrow-character calls: on
    // Windows in the ANSI code page (or the folder's short form, where the
    // user's folder has letters outside it), elsewhere the same.
    const std::string& LibraryName() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The system's temporary folder in the form a C library's narrow-character
// calls open (on Windows, the ANSI code page), for its own temporary files;
// empty where there is no such form.
std::string LibraryTemporaryFolder();

} // namespace korvan::os
