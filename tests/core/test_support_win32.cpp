// The parts of the test support that differ on Windows.

#include "test_support.h"

#include <filesystem>
#include <random>
#include <stdexcept>

namespace korvan::test {

std::filesystem::path Path(const std::string& utf8) {
    return std::u8string(utf8.begin(), utf8.end());
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("korvan-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            const std::u8string generic = candidate.generic_u8string();
            path_.assign(generic.begin(), generic.end());
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(test::Path(path_), error);
}

} // namespace korvan::test
