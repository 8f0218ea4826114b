// The CLI killed at random moments while it replaces an existing CSV: the
// file must hold either its old bytes or the complete new ones.

#include "synthetic_invoices.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace korvan {
namespace {

using Clock = std::chrono::steady_clock;

pid_t StartCli(const std::vector<std::string>& args) {
    std::vector<std::string> argv{KORVAN_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::Spawn(argv, "/dev/null", "/dev/null");
}

TEST(KillSafety, AKilledExportLeavesTheOldCsvOrTheWholeNewOne) {
    test::TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    {
        std::ofstream out(invoices, std::ios::binary);
        synthetic::InvoiceGenerator generator(11, synthetic::Fill::Dense);
        for (int i = 0; i < 8000; ++i) {
            const auto invoice = generator.Next();
            out.write(reinterpret_cast<const char*>(invoice.record.bytes.data()),
                      static_cast<std::streamsize>(invoice.record.bytes.size()));
        }
    }
    const std::string output = dir.File("out.csv");
    std::string oldCsv;
    for (int i = 0; i < 1000; ++i) {
        oldCsv += "earlier export;" + std::to_string(i) + ";\r\n";
    }

    std::mt19937 random(2024);
    int keptOld = 0;
    int gotNew = 0;
    for (const bool sort : {false, true}) {
        std::vector<std::string> args{invoices, "01-01-1995", "31-12-2099", output};
        if (sort) {
            args.insert(args.begin(), "--sort");
        }
        // A full run first: the new contents, and how long a run takes.
        const std::string expectedName = dir.File(sort ? "sorted.csv" : "unsorted.csv");
        std::vector<std::string> fullArgs = args;
        fullArgs.back() = expectedName;
        const auto start = Clock::now();
        const pid_t full = StartCli(fullArgs);
        int status = 0;
        waitpid(full, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        const auto runTime = Clock::now() - start;
        const std::string newCsv = test::ReadFile(expectedName);
        ASSERT_GT(newCsv.size(), oldCsv.size());

        std::uniform_int_distribution<long long> delay(
            0, std::chrono::duration_cast<std::chrono::microseconds>(runTime).count() * 6 / 5);
        for (int attempt = 0; attempt < 25; ++attempt) {
            test::WriteFile(output, oldCsv);
            const pid_t pid = StartCli(args);
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            const std::string left = test::ReadFile(output);
            ASSERT_TRUE(left == oldCsv || left == newCsv)
                << "attempt " << attempt << ": " << left.size() << " bytes";
            (left == oldCsv ? keptOld : gotNew) += 1;
        }
    }
    // The kills must have landed during runs, not only after them.
    EXPECT_GT(keptOld, 0);
    std::cout << "killed mid-run " << keptOld << " times, after the replacement " << gotNew
              << " times\n";
}

} // namespace
} // namespace korvan
