// The CLI killed at random moments late in its run, where it writes and
// replaces the CSV or the workbook: the file must hold either its old bytes or
// the complete new ones, and no temporary file may pile up, beside the output
// or in the temporary folder.

#include "synthetic_invoices.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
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

std::vector<std::string> Temporaries(const test::TempDir& dir) {
    std::vector<std::string> found;
    for (const std::string& entry : test::FolderEntries(dir.Path())) {
        if (entry != "FAKT.REK" && entry != "tmp" && !entry.starts_with("out.") &&
            !entry.starts_with("sorted.") && !entry.starts_with("unsorted.")) {
            found.push_back(entry);
        }
    }
    for (const std::string& entry : test::FolderEntries(dir.File("tmp"))) {
        found.push_back("tmp/" + entry);
    }
    return found;
}

// A workbook's parts, but for the one that holds the time it was made, whose
// bytes differ from run to run: name, size and checksum of each, as Python's
// own zip reader finds them once it has checked them all.
std::string WorkbookParts(const std::string& name) {
    return test::PythonOutput(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "assert z.testzip() is None\n"
        "for i in z.infolist():\n"
        "    if i.filename != 'docProps/core.xml': print(i.filename, i.file_size, i.CRC)\n",
        name);
}

class KillSafety : public testing::TestWithParam<std::string> {};

TEST_P(KillSafety, AKilledExportLeavesTheOldCsvOrTheWholeNewOne) {
    test::TempDir dir;
    // The workbook's library and its scratch file work in the temporary folder.
    ::mkdir(dir.File("tmp").c_str(), 0700);
    ::setenv("TMPDIR", dir.File("tmp").c_str(), 1);
    const bool workbook = GetParam() == "xlsx";
    const auto sameContents = [&](const std::string& left, const std::string& leftName,
                                  const std::string& whole, const std::string& wholeName) {
        return workbook ? WorkbookParts(leftName) == WorkbookParts(wholeName) : left == whole;
    };
    const std::string invoices = dir.File("FAKT.REK");
    // A workbook takes longer to make: fewer invoices keep the test's time.
    ASSERT_TRUE(
        synthetic::WriteInvoiceFile(invoices, workbook ? 2000 : 8000, 11, synthetic::Fill::Dense));
    const std::string output = dir.File("out." + GetParam());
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
        // Full runs: the new contents, and how long a run takes. Other tests
        // running beside this one can slow a run for a while; timed by a slow
        // one, every kill would come after the replacement. So the fastest run
        // counts, and runs are timed again as the attempts go on.
        const std::string expectedName = dir.File((sort ? "sorted." : "unsorted.") + GetParam());
        std::vector<std::string> fullArgs = args;
        fullArgs.back() = expectedName;
        long long runMicroseconds = std::numeric_limits<long long>::max();
        const auto timeFullRun = [&] {
            const auto start = Clock::now();
            const pid_t full = StartCli(fullArgs);
            int fullStatus = 0;
            waitpid(full, &fullStatus, 0);
            ASSERT_TRUE(WIFEXITED(fullStatus) && WEXITSTATUS(fullStatus) == 0);
            runMicroseconds = std::min<long long>(
                runMicroseconds,
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start)
                    .count());
        };
        for (int run = 0; run < 3; ++run) {
            timeFullRun();
        }
        const std::string newCsv = test::ReadFile(expectedName);
        ASSERT_GT(newCsv.size(), oldCsv.size());

        int status = 0;
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (attempt % 10 == 9) {
                timeFullRun();
            }
            // 60% to 105% of a run: the reading is mostly done, the writing is near.
            std::uniform_int_distribution<long long> delay(runMicroseconds * 60 / 100,
                                                           runMicroseconds * 105 / 100);
            test::WriteFile(output, oldCsv);
            const pid_t pid = StartCli(args);
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            const std::string left = test::ReadFile(output);
            ASSERT_TRUE(left == oldCsv || sameContents(left, output, newCsv, expectedName))
                << "attempt " << attempt << ": " << left.size() << " bytes";
            (left == oldCsv ? keptOld : gotNew) += 1;
            // A kill between naming the new file and putting it in place may
            // leave it; the next run removes it.
            EXPECT_LE(Temporaries(dir).size(), 1U);
        }
    }
    const pid_t last = StartCli({invoices, "01-01-1995", "31-12-2099", output});
    int status = 0;
    waitpid(last, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Temporaries(dir), std::vector<std::string>{});
    // The kills must have landed during runs, not only after them.
    EXPECT_GT(keptOld, 0);
    std::cout << "killed mid-run " << keptOld << " times, after the replacement " << gotNew
              << " times\n";
    ::unsetenv("TMPDIR");
}

INSTANTIATE_TEST_SUITE_P(Output, KillSafety, testing::Values("csv", "xlsx"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

// Written over in place, the old CSV is a mix until the write ends: a signal
// that asks the program to stop (SIGTERM, SIGINT, SIGHUP, SIGQUIT) waits till
// then, so that the file is the old one or the whole new one, never a mix.
TEST(KillSafetyInPlace, AStopSignalWaitsForTheEndOfAnInPlaceWrite) {
    test::TempDir dir;
    const std::string invoices = dir.File("FAKT.REK");
    ASSERT_TRUE(synthetic::WriteInvoiceFile(invoices, 8000, 11, synthetic::Fill::Dense));
    const std::string folder = dir.File("append-only");
    ::mkdir(folder.c_str(), 0755);
    const std::string output = folder + "/out.csv";
    std::string oldCsv;
    for (int i = 0; i < 100000; ++i) {
        oldCsv += "earlier export;" + std::to_string(i) + ";\r\n";
    }
    test::WriteFile(output, oldCsv);
    if (!test::SetAppendOnly(folder, true)) {
        GTEST_SKIP()
            << "the append-only flag cannot be set here (needs root and ext4, XFS or btrfs)";
    }
    const std::vector<std::string> args{invoices, "01-01-1995", "31-12-2099", output};
    std::vector<std::string> fullArgs = args;
    fullArgs.back() = dir.File("new.csv");
    const auto start = Clock::now();
    int status = 0;
    waitpid(StartCli(fullArgs), &status, 0);
    const long long runMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    const std::string newCsv = test::ReadFile(dir.File("new.csv"));

    std::mt19937 random(2026);
    std::uniform_int_distribution<long long> delay(runMicroseconds * 50 / 100,
                                                   runMicroseconds * 110 / 100);
    int mixed = 0;
    int stoppedInTheWrite = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int signal = std::vector{SIGTERM, SIGINT, SIGHUP, SIGQUIT}[attempt % 4];
        // The old contents back, written over in place as the program writes them.
        {
            const int fd = ::open(output.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            ASSERT_EQ(::write(fd, oldCsv.data(), oldCsv.size()),
                      static_cast<ssize_t>(oldCsv.size()));
            ::close(fd);
        }
        const pid_t pid = StartCli(args);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(pid, signal);
        waitpid(pid, &status, 0);
        const std::string left = test::ReadFile(output);
        if (left != oldCsv && left != newCsv) {
            ++mixed;
        }
        if (left == newCsv && WIFSIGNALED(status)) {
            ++stoppedInTheWrite;
        }
    }
    test::SetAppendOnly(folder, false);
    EXPECT_EQ(mixed, 0);
    std::cout << "stopped after finishing the write " << stoppedInTheWrite << " times\n";
}

} // namespace
} // namespace korvan
