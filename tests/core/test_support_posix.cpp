// The parts of the test support that only POSIX systems offer.

#include "test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <linux/fs.h>
#include <pwd.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unicode/ucnv.h>
#include <unistd.h>

// Supplies temporary folders, child processes and text conversion for the tests on Linux. Spawn
// and PythonOutput start other programs through posix_spawn with this process's environment, while
// RunInChild forks and runs a function of the test itself. Spawn hands back a pid that its caller
// has to wait for; the other two wait themselves and return the result.
extern char** environ;

namespace korvan::test {

// Names are the bytes as they are.
std::filesystem::path Path(const std::string& utf8) {
    return utf8;
}

std::string Utf8(const std::filesystem::path& path) {
    return path.string();
}

std::string SystemUtf8FromWindows1250(const std::string& text) {
    // Three bytes a character are enough: the longest, such as the euro sign, takes E2 82 AC. A
    // result that fills the buffer leaves no room for the closing zero, which ICU reports as a
    // warning that U_SUCCESS accepts.
    std::string utf8(text.size() * 3, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t size =
        ucnv_convert("UTF-8", "windows-1250", utf8.data(), static_cast<std::int32_t>(utf8.size()),
                     text.data(), static_cast<std::int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    utf8.resize(static_cast<std::size_t>(std::max(size, 0)));
    return utf8;
}

TempDir::TempDir() {
    std::string pattern = ::testing::TempDir() + "korvan-XXXXXX";
    // mkdtemp writes the chosen letters over the six X in place, so the pattern has to be a string
    // of its own and becomes the path only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
    // Open to all, so that a child running as "nobody" can reach its files.
    ::chmod(path_.c_str(), 0777);
}

TempDir::~TempDir() {
    // The rights come back first, because a test may have taken them from a folder and rm could
    // then not empty it.
    const std::string command =
        "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
    [[maybe_unused]] const int status = std::system(command.c_str());
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& outName,
            const std::string& errName, int outFlags) {
    // posix_spawn wants writable strings and a null pointer at the end of the list. The pointers
    // lead into args, which must stay unchanged until the call. The first argument has to be a
    // path, as PATH is not searched.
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

std::string PythonOutput(const std::string& script, const std::string& file) {
    int output[2];
    // O_CLOEXEC keeps both pipe ends out of the started program; the copy made as its descriptor 1
    // stays open.
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return "no pipe";
    }
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, output[1], 1);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::string interpreter = "/usr/bin/python3";
    std::string option = "-c";
    std::string code = script;
    std::string argument = file;
    char* argv[] = {interpreter.data(), option.data(), code.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    ::close(output[1]);
    std::string printed;
    char buffer[4096];
    ssize_t got = 0;
    // Reading ends when no write end is left, which is why this process closed its own above. It
    // also comes before waitpid: a child with more output than the pipe holds would otherwise wait
    // for a reader while we wait for it.
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) {
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "python failed";
    }
    return printed;
}

int RunInChild(const std::function<int()>& body, bool dropPrivileges) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (dropPrivileges && ::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            // The group changes first, since after setuid the process no longer has the right to
            // change it.
            if (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0) {
                ::_exit(120);
            }
        }
        int status = 121;
        // An exception must not leave the child, or it would carry on as a second test runner. For
        // the same reason it ends with _exit, which skips the exit handlers inherited from the
        // parent.
        try {
            status = body();
        } catch (...) {
            status = 122;
        }
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool SetAppendOnly(const std::string& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    // The flags are read before they are written, so that the folder's other flags stay as they
    // were.
    const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                      (flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL,
                       ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

} // namespace korvan::test
