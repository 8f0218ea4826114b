#include "platform/standard_output.h"

#include "platform/win32/windows_api.h"

namespace korvan::os {

std::optional<FileIdentity> StandardOutputIdentity() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION information{};
    // Consoles and pipes have no identity, and can be no invoice file.
    if (output == nullptr || output == INVALID_HANDLE_VALUE ||
        ::GetFileInformationByHandle(output, &information) == 0) {
        return std::nullopt;
    }
    return win32::IdentityOf(output);
}

void WriteStandardOutput(std::string_view bytes) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        win32::ThrowError(ERROR_INVALID_HANDLE, "write");
    }
    win32::WriteAll(output, bytes);
}

// A redirected standard input is a handle with no name that CreateFile opens
// ("CONIN$" is the console, whatever the redirection): the file layer knows it
// by a name no file can have.
std::string StandardInputName() {
    return std::string(win32::kStandardInputName);
}

} // namespace korvan::os
