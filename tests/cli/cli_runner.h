#pragma once

#include "test_support.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvan::test {

struct CliResult {
    int status; // the exit status, or 128 + the signal that ended the program
    std::string out;
    std::string err;
};

// Starts korvan2csv-cli in dir, its standard output to outName (a file in dir
// unless given) opened with outFlags.
pid_t StartCli(const TempDir& dir, const std::vector<std::string>& args,
               const std::string& outName = "", int outFlags = O_WRONLY | O_CREAT | O_TRUNC);

// Waits for the program; out is empty where standard output went elsewhere.
CliResult WaitForCli(const TempDir& dir, pid_t pid);

CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args);

// Dense synthetic invoices: 300 make a CSV of about 300 KB, more than a pipe holds.
void WriteDenseInvoiceFile(const std::string& name, int records);

} // namespace korvan::test
