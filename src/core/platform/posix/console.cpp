#include "platform/console.h"

#include <cstdio>

namespace korvan::os {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return {argv + 1, argv + argc};
}

void WriteMessage(MessageStream stream, std::string_view text) {
    std::FILE* out = stream == MessageStream::Output ? stdout : stderr;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

} // namespace korvan::os
