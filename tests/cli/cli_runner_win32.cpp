/*
 * Runs the program with CreateProcessW and waits for it to end. RunCli joins the arguments into
 * one command line through Quoted, hands the child its output files as handles from OpenForChild,
 * then reads the captured files back and deletes them. Their names are fixed, so runs in one
 * folder must not overlap.
 */
#include "cli_runner.h"

#include <windows.h>

#include <string>

namespace korvan::test {

namespace {

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are escapes only before a quote: one followed by a quote becomes 2 * 1 + 1 =
        // 3, while one before a letter stays single.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote comes next, so one trailing backslash becomes two and the quote still ends
    // the argument.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

HANDLE OpenForChild(const std::string& name, bool append) {
    // TRUE makes the handle inheritable, without which the child could not write to it.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // FILE_APPEND_DATA without the right to write elsewhere puts each write at the end of the
    // file, which must exist already.
    const HANDLE file =
        ::CreateFileW(Path(name).wstring().c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                      append ? OPEN_EXISTING : CREATE_ALWAYS, 0, nullptr);
    return file;
}

} // namespace

CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args,
                 const std::string& outName, bool appendOutput) {
    const std::string capturedOut = dir.File("stdout.txt");
    const std::string capturedErr = dir.File("stderr.txt");
    std::wstring commandLine = Quoted(Path(KORVAN_CLI_PATH).wstring());
    for (const std::string& arg : args) {
        commandLine += L" " + Quoted(Path(arg).wstring());
    }
    const HANDLE out = OpenForChild(outName.empty() ? capturedOut : outName, appendOutput);
    const HANDLE err = OpenForChild(capturedErr, false);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Wine now and then fails a start while other programs start beside it.
    bool started = false;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) {
            ::Sleep(200);
        }
        // CreateProcessW may change the command line in place, so it gets a writable buffer.
        started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &process) != 0;
        // Read at once, before another call can replace the error.
        startError = started ? 0 : ::GetLastError();
    }
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!started) {
        return {-1, "", "CreateProcess failed: " + std::to_string(startError)};
    }
    DWORD status = 0;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    CliResult result{static_cast<int>(status), Exists(capturedOut) ? ReadFile(capturedOut) : "",
                     ReadFile(capturedErr)};
    ::DeleteFileW(Path(capturedOut).wstring().c_str());
    ::DeleteFileW(Path(capturedErr).wstring().c_str());
    return result;
}

} // namespace korvan::test
