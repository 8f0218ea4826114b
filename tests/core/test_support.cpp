#include "test_support.h"

#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace korvan::test {

RecordBuilder& RecordBuilder::Date(unsigned day, unsigned month, unsigned year) {
    record_.bytes[faktura::kDateDay] = static_cast<std::uint8_t>(day);
    record_.bytes[faktura::kDateMonth] = static_cast<std::uint8_t>(month);
    record_.bytes[faktura::kDateYear] = static_cast<std::uint8_t>(year & 0xFFU);
    record_.bytes[faktura::kDateYear + 1] = static_cast<std::uint8_t>(year >> 8U);
    return *this;
}

RecordBuilder& RecordBuilder::Text(std::size_t offset, const std::string& text) {
    record_.bytes.at(offset) = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        record_.bytes.at(offset + 1 + i) = static_cast<std::uint8_t>(text[i]);
    }
    return *this;
}

RecordBuilder& RecordBuilder::Byte(std::size_t offset, std::uint8_t value) {
    record_.bytes.at(offset) = value;
    return *this;
}

RecordBuilder& RecordBuilder::Row(std::size_t row, const std::string& text) {
    return Text(faktura::RowOffset(row), text);
}

std::string RecordBuilder::Bytes() const {
    return {reinterpret_cast<const char*>(record_.bytes.data()), record_.bytes.size()};
}

std::string Concat(const std::vector<RecordBuilder>& records) {
    std::string bytes;
    for (const RecordBuilder& record : records) {
        bytes += record.Bytes();
    }
    return bytes;
}

TempDir::TempDir() {
    std::string pattern = ::testing::TempDir() + "korvan-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    // Open to all, so that a child running as "nobody" can reach its files.
    ::chmod(path_.c_str(), 0777);
}

TempDir::~TempDir() {
    const std::string command =
        "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    [[maybe_unused]] const int status = std::system(command.c_str());
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + name);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& name) {
    struct stat status {};
    return ::lstat(name.c_str(), &status) == 0;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& outName,
            const std::string& errName, int outFlags) {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& arg : args) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, outName.c_str(), outFlags, 0644);
    posix_spawn_file_actions_addopen(&files, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, pointers[0], &files, nullptr, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return spawned == 0 ? pid : -1;
}

int RunInChild(const std::function<int()>& body, bool dropPrivileges) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (dropPrivileges && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0) {
                ::_exit(120);
            }
        }
        int status = 121;
        try {
            status = body();
        } catch (...) {
            status = 122;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace korvan::test
