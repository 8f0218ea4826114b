#pragma once

#include "test_support.h"

#include <string>
#include <vector>

namespace korvan::test {

struct CliResult {
    int status; // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

// Runs korvan2csv-cli and waits for it. Its standard output is captured in
// out, or goes to outName (appended to with appendOutput), out then empty.
CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args,
                 const std::string& outName = "", bool appendOutput = false);

#ifndef _WIN32
// The same in two steps, for a test that acts while the program runs.
pid_t StartCli(const TempDir& dir, const std::vector<std::string>& args,
               const std::string& outName = "", int outFlags = O_WRONLY | O_CREAT | O_TRUNC);
CliResult WaitForCli(const TempDir& dir, pid_t pid);
#endif

// Dense synthetic invoices: 300 make a CSV of about 300 KB, more than a pipe holds.
void WriteDenseInvoiceFile(const std::string& name, int records);

} // namespace korvan::test
