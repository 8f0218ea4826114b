#pragma once

// The command line's arguments and messages, as a program's own console
// shows them.

#include <string>
#include <string_view>
#include <vector>

namespace korvan::os {

// The program's arguments (without its name). On Windows they are read from
// the wide command line and given as UTF-8, so that any letter of a file name
// survives whatever the ANSI code page; elsewhere they are argv's bytes.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Puts a placeholder, open for reading only, on a standard stream that was
// closed: otherwise the next file the program opens takes its number, and what
// is meant for the stream goes into that file. Writes to it then fail.
void HoldClosedStandardStreams();

enum class MessageStream { Output, Error };

// Writes a message: to a Windows console as its characters, everywhere else
// as the bytes given (UTF-8 on Windows). Returns 0, or the OS's error number
// when the message could not be written whole (a closed pipe, a full disk).
int WriteMessage(MessageStream stream, std::string_view text);

} // namespace korvan::os
