// The parts of the test support that differ on Windows.

#include "test_support.h"

#include <windows.h>

#include <filesystem>
#include <random>
#include <stdexcept>

namespace korvan::test {

// Supplies file names, text conversion and temporary folders for the tests on Windows. Names
// travel as UTF-8 in plain strings and become paths through char8_t, because a path built from
// plain char would be read in the system's ANSI code page.
std::filesystem::path Path(const std::string& utf8) {
    return std::u8string(utf8.begin(), utf8.end());
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string SystemUtf8FromWindows1250(const std::string& text) {
    // Goes by way of UTF-16, where a Windows-1250 byte takes one unit; as UTF-8 it takes at most
    // three bytes.
    std::wstring wide(text.size(), L'\0');
    const int length = ::MultiByteToWideChar(1250, 0, text.data(), static_cast<int>(text.size()),
                                             wide.data(), static_cast<int>(wide.size()));
    std::string utf8(text.size() * 3, '\0');
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(),
                                           static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size));
    return utf8;
}

TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("korvan-" + std::to_string(random()));
        // False means that the name is taken, and another number is tried.
        if (std::filesystem::create_directory(candidate)) {
            // Forward slashes, to match the one that File() puts in.
            const std::u8string generic = candidate.generic_u8string();
            path_.assign(generic.begin(), generic.end());
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
    std::error_code error;
    // The error code keeps the destructor from throwing. The namespace is spelled out because the
    // member Path() hides the function.
    std::filesystem::remove_all(test::Path(path_), error);
}

} // namespace korvan::test
