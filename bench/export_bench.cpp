// Measures the export of a synthetic invoice file against the floor the file
// format forces: per record a position query, a size query and one read, then
// one write of the CSV bytes.
//
//   export_bench [--dense] [RECORDS] [FOLDER]
// Defaults: typical invoices, 20000 records, the system temp folder. --dense
// fills every field and up to 40 rows, a CSV about four times larger.

#include "export_run.h"
#include "invoice_record.h"
#include "synthetic_invoices.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRepetitions = 7;
const char* const kFrom = "01-01-1995";
const char* const kTo = "31-12-2099";

void WriteInvoiceFile(const std::string& name, unsigned records, korvan::synthetic::Fill fill) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    korvan::synthetic::InvoiceGenerator generator(2007, fill);
    for (unsigned i = 0; i < records; ++i) {
        const auto invoice = generator.Next();
        out.write(reinterpret_cast<const char*>(invoice.record.bytes.data()),
                  static_cast<std::streamsize>(invoice.record.bytes.size()));
    }
}

std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bare loop: position, size, one read per record; then one write.
void Floor(const std::string& invoices, const std::string& csvBytes, const std::string& out) {
    const int fd = ::open(invoices.c_str(), O_RDONLY);
    std::array<char, korvan::kInvoiceRecordSize> record{};
    struct stat status {};
    while (true) {
        const off_t position = ::lseek(fd, 0, SEEK_CUR);
        ::fstat(fd, &status);
        if (position / static_cast<off_t>(record.size()) >=
            status.st_size / static_cast<off_t>(record.size())) {
            break;
        }
        if (::read(fd, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
            std::abort();
        }
    }
    ::close(fd);
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(outFd, csvBytes.data(), csvBytes.size()) != static_cast<ssize_t>(csvBytes.size())) {
        std::abort();
    }
    ::close(outFd);
}

// Median wall time of the task over several runs, each in a child process.
double MedianSeconds(const std::function<void()>& task) {
    std::vector<double> seconds;
    for (int i = 0; i < kRepetitions; ++i) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            std::abort();
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            const auto start = Clock::now();
            task();
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            [[maybe_unused]] const auto written = ::write(pipeFds[1], &elapsed, sizeof elapsed);
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        double elapsed = 0;
        if (::read(pipeFds[0], &elapsed, sizeof elapsed) != sizeof elapsed) {
            std::abort();
        }
        ::close(pipeFds[0]);
        ::waitpid(child, nullptr, 0);
        seconds.push_back(elapsed);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// Peak resident memory of a whole run of the command-line driver, in bytes.
long PeakBytesOfCli(const std::string& cli, std::vector<std::string> args) {
    args.insert(args.begin(), cli);
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        std::abort();
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", cli.c_str());
        std::exit(1);
    }
    return usage.ru_maxrss * 1024L;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto fill = korvan::synthetic::Fill::Typical;
    if (!args.empty() && args.front() == "--dense") {
        fill = korvan::synthetic::Fill::Dense;
        args.erase(args.begin());
    }
    const unsigned records =
        args.size() > 0 ? static_cast<unsigned>(std::strtoul(args[0].c_str(), nullptr, 10)) : 20000;
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = args.size() > 1 ? args[1] : (tmp != nullptr ? tmp : "/tmp");
    const std::string invoices = folder + "/korvan-bench.rek";
    const std::string csv = folder + "/korvan-bench.csv";
    const std::string floorCsv = folder + "/korvan-bench-floor.csv";
    const std::string cli = KORVAN_CLI_PATH;

    WriteInvoiceFile(invoices, records, fill);
    korvan::ExportRun(invoices, kFrom, kTo, csv, false);
    const std::string csvBytes = ReadAll(csv);
    const double inputMb = records * static_cast<double>(korvan::kInvoiceRecordSize) / 1e6;
    const double csvMb = static_cast<double>(csvBytes.size()) / 1e6;

    const double floor = MedianSeconds([&] { Floor(invoices, csvBytes, floorCsv); });
    const double unsorted =
        MedianSeconds([&] { korvan::ExportRun(invoices, kFrom, kTo, csv, false); });
    const double sorted =
        MedianSeconds([&] { korvan::ExportRun(invoices, kFrom, kTo, csv, true); });
    const long peakUnsorted = PeakBytesOfCli(cli, {invoices, kFrom, kTo, csv});
    const long peakSorted = PeakBytesOfCli(cli, {"--sort", invoices, kFrom, kTo, csv});

    const double budgetUnsorted = 2.5 * csvMb + 20;
    const double budgetSorted = 4 * csvMb + 20;
    std::printf("%s invoices: ", fill == korvan::synthetic::Fill::Dense ? "dense" : "typical");
    std::printf("records %u, invoice file %.1f MB, CSV %.1f MB, median of %d runs\n", records,
                inputMb, csvMb, kRepetitions);
    std::printf("floor     %8.1f ms  %9.0f records/s  %7.1f MB/s\n", floor * 1e3, records / floor,
                inputMb / floor);
    std::printf("unsorted  %8.1f ms  %9.0f records/s  %7.1f MB/s  %.2fx floor (target <= 2)\n",
                unsorted * 1e3, records / unsorted, inputMb / unsorted, unsorted / floor);
    std::printf("sorted    %8.1f ms  %9.0f records/s  %7.1f MB/s  %.2fx unsorted (target <= 1.5)\n",
                sorted * 1e3, records / sorted, inputMb / sorted, sorted / unsorted);
    std::printf(
        "peak memory unsorted %.1f MB (target < %.1f MB), sorted %.1f MB (target < %.1f MB)\n",
        peakUnsorted / 1e6, budgetUnsorted, peakSorted / 1e6, budgetSorted);

    for (const std::string& name : {invoices, csv, floorCsv}) {
        ::unlink(name.c_str());
    }
    const bool met = unsorted <= 2 * floor && sorted <= 1.5 * unsorted &&
                     peakUnsorted / 1e6 < budgetUnsorted && peakSorted / 1e6 < budgetSorted;
    std::printf("%s\n", met ? "all targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
