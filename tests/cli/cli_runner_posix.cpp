/*
 * Runs the program as a child process whose output goes to files in the test's folder. RunCli is
 * StartCli followed at once by WaitForCli, and the two steps share only the fixed file names, so
 * runs in one folder must not overlap.
 */
#include "cli_runner.h"

#include <sys/wait.h>
#include <unistd.h>

namespace korvan::test {

pid_t StartCli(const TempDir& dir, const std::vector<std::string>& args, const std::string& outName,
               int outFlags) {
    std::vector<std::string> argv{KORVAN_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, outName.empty() ? dir.File("stdout.txt") : outName, dir.File("stderr.txt"),
                 outFlags);
}

CliResult WaitForCli(const TempDir& dir, pid_t pid) {
    const std::string outName = dir.File("stdout.txt");
    const std::string errName = dir.File("stderr.txt");
    if (pid < 0) {
        return {-1, "", "spawn failed"};
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by signal 9 gives 128 + 9 = 137. With output sent to outName there may be no
    // stdout.txt to read.
    CliResult result{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                     Exists(outName) ? ReadFile(outName) : "", ReadFile(errName)};
    ::unlink(outName.c_str());
    ::unlink(errName.c_str());
    return result;
}

CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args,
                 const std::string& outName, bool appendOutput) {
    // Appending leaves out O_CREAT, so the file must exist already.
    return WaitForCli(dir,
                      StartCli(dir, args, outName,
                               appendOutput ? O_WRONLY | O_APPEND : O_WRONLY | O_CREAT | O_TRUNC));
}

} // namespace korvan::test
