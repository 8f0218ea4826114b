// Times korvan2csv-cli on synthetic invoice files against what the disk and the
// page cache allow (`cat` of the invoice file plus writing the same CSV bytes to
// the disk) and against a straightforward Python program that writes the same
// CSV, and measures each run's peak memory. Prints a table and whether the
// targets hold.
//
// The floor's CSV is written as the export must write it: on the disk before
// the command ends (`dd conv=fsync`, with `oflag=nocache` starting the write-back
// as it goes, as the export's own hint does). The export never reports a CSV
// that a power cut could still take, and on a disk whose flush is slow
// (a virtual disk's: about 1 ms a MB) that flush is a fixed cost no export can
// avoid. The ratio to the floor without it is printed beside, for comparison.
//
//   export_bench [--large] [--dense] [--workbook] [FOLDER]
// Sizes 1,000, 20,000 and 100,000 records (and 1,000,000 with --large);
// typical invoices unless --dense (long lines: every field filled); files in
// FOLDER (default the system temp folder). From 20,000 records on, also sorted
// against unsorted on the shapes of real files: recurring invoices (each line
// 10 and 50 times), one customer's invoices, which share their first 200
// characters, and recurring invoices of which a few hold a character that
// weighs by its context (…, ™, ß and the like) among their first four.
//
// With --workbook, only the Excel workbook against the CSV, from 20,000 records
// on: time and peak memory, unsorted and sorted. The workbook has no target;
// the figures go to docs/architecture.md.
//
// Every command is started by a launcher process forked before the benchmark
// holds anything large: a child's peak memory (ru_maxrss) starts from the
// memory of the process that started it, so the launcher keeps that small.

#include "synthetic_invoices.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kFrom = "01-01-1995";
const char* const kTo = "31-12-2099";

struct RunResult {
    double seconds = 0;
    double peakMb = 0;
    int status = 0;
};

// Starts commands for the benchmark from a small process of its own.
class Launcher {
public:
    Launcher() {
        int requests[2];
        int answers[2];
        if (::pipe(requests) != 0 || ::pipe(answers) != 0) {
            std::abort();
        }
        if (::fork() == 0) {
            ::close(requests[1]);
            ::close(answers[0]);
            Serve(requests[0], answers[1]);
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(answers[1]);
        requests_ = requests[1];
        answers_ = answers[0];
    }
    ~Launcher() {
        ::close(requests_);
        ::close(answers_);
        ::wait(nullptr);
    }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // argv[0] is run with its standard output sent to outName.
    RunResult Run(const std::string& outName, const std::vector<std::string>& argv) {
        std::vector<std::string> message{outName};
        message.insert(message.end(), argv.begin(), argv.end());
        SendStrings(requests_, message);
        RunResult result;
        ReadAll(answers_, &result, sizeof result);
        return result;
    }

private:
    static void ReadAll(int fd, void* data, std::size_t size) {
        auto* bytes = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t got = ::read(fd, bytes, size);
            if (got <= 0) {
                std::exit(got == 0 ? 0 : 1);
            }
            bytes += got;
            size -= static_cast<std::size_t>(got);
        }
    }

    static void WriteAll(int fd, const void* data, std::size_t size) {
        if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
            std::abort();
        }
    }

    static void SendStrings(int fd, const std::vector<std::string>& strings) {
        const auto count = static_cast<std::uint32_t>(strings.size());
        WriteAll(fd, &count, sizeof count);
        for (const std::string& s : strings) {
            const auto size = static_cast<std::uint32_t>(s.size());
            WriteAll(fd, &size, sizeof size);
            WriteAll(fd, s.data(), s.size());
        }
    }

    static std::vector<std::string> ReceiveStrings(int fd) {
        std::uint32_t count = 0;
        ReadAll(fd, &count, sizeof count);
        std::vector<std::string> strings(count);
        for (std::string& s : strings) {
            std::uint32_t size = 0;
            ReadAll(fd, &size, sizeof size);
            s.resize(size);
            ReadAll(fd, s.data(), size);
        }
        return strings;
    }

    [[noreturn]] static void Serve(int requests, int answers) {
        while (true) {
            std::vector<std::string> message = ReceiveStrings(requests);
            std::vector<char*> argv;
            for (std::size_t i = 1; i < message.size(); ++i) {
                argv.push_back(message[i].data());
            }
            argv.push_back(nullptr);
            posix_spawn_file_actions_t files;
            posix_spawn_file_actions_init(&files);
            posix_spawn_file_actions_addopen(&files, 1, message[0].c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // Whatever the command before wrote is written back first, untimed: the
            // program's own fsync would otherwise wait for it too (ext4 commits the
            // journal with other files' pending data), and each command would be
            // charged for what the one before it left dirty.
            ::sync();
            RunResult result;
            const auto start = Clock::now();
            pid_t pid = 0;
            if (::posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) {
                std::abort();
            }
            rusage usage{};
            ::wait4(pid, &result.status, 0, &usage);
            result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            result.peakMb = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
            posix_spawn_file_actions_destroy(&files);
            WriteAll(answers, &result, sizeof result);
        }
    }

    int requests_ = -1;
    int answers_ = -1;
};

struct Command {
    std::string outName;
    std::vector<std::string> argv;
    int runs;
};

struct Measured {
    double seconds;             // median
    double peakMb;              // the largest of the runs
    std::vector<double> inTurn; // each run's seconds, in the order of the turns
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A ratio of two commands is taken turn by turn, each from runs made moments
// apart, and the median of those is given: the machine's speed drifts over a
// benchmark, and a ratio of two medians would mix its fast and slow phases.
double MedianRatio(const std::vector<double>& numerator, const std::vector<double>& denominator) {
    std::vector<double> ratios;
    for (std::size_t turn = 0; turn < std::min(numerator.size(), denominator.size()); ++turn) {
        ratios.push_back(numerator[turn] / denominator[turn]);
    }
    return Median(ratios);
}

// Each turn's sum of two commands' seconds.
std::vector<double> SumsInTurn(const std::vector<double>& first,
                               const std::vector<double>& second) {
    std::vector<double> sums;
    for (std::size_t turn = 0; turn < std::min(first.size(), second.size()); ++turn) {
        sums.push_back(first[turn] + second[turn]);
    }
    return sums;
}

// The commands take turns, run after run, so that a drift of the machine's
// speed (other load, the disk writing back earlier runs) falls on all of them.
std::vector<Measured> MeasureInTurn(Launcher& launcher, const std::vector<Command>& commands) {
    std::vector<Measured> measured(commands.size(), Measured{0, 0, {}});
    int most = 0;
    for (const Command& command : commands) {
        most = std::max(most, command.runs);
    }
    for (int run = 0; run < most; ++run) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (run >= commands[i].runs) {
                continue;
            }
            const RunResult result = launcher.Run(commands[i].outName, commands[i].argv);
            if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) != 0) {
                std::fprintf(stderr, "%s failed\n", commands[i].argv[0].c_str());
                std::exit(1);
            }
            measured[i].inTurn.push_back(result.seconds);
            measured[i].peakMb = std::max(measured[i].peakMb, result.peakMb);
        }
    }
    for (Measured& m : measured) {
        m.seconds = Median(m.inTurn);
    }
    return measured;
}

std::uint64_t
WriteInvoiceFile(const std::string& name, unsigned records, korvan::synthetic::Fill fill,
                 korvan::synthetic::Shape shape = korvan::synthetic::Shape::Distinct) {
    if (!korvan::synthetic::WriteInvoiceFile(name, records, 2007, fill, shape)) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        std::exit(1);
    }
    return static_cast<std::uint64_t>(records) * korvan::kInvoiceRecordSize;
}

// Leaves the file in the page cache as a file read from the disk is, not as it
// was written: written a record at a time, it is cached in pieces of a page or
// two, which take every reader about twice as long to read as the larger
// pieces the kernel makes when it reads a file ahead from the disk. A user's
// invoice file, written long before by the invoicing program, is read from the
// disk on the first export.
void CacheAsReadFromDisk(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// Compares in pieces, so that the benchmark itself never holds a whole CSV.
bool SameBytes(const std::string& a, const std::string& b, std::uint64_t* size) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(1 << 16);
    std::vector<char> y(1 << 16);
    *size = 0;
    while (true) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() ||
            !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
            return false;
        }
        *size += static_cast<std::uint64_t>(first.gcount());
        if (first.gcount() == 0) {
            return true;
        }
    }
}

// The interpreter that "python3" stands for. A wrapper script in its place (a
// version manager's shim) can take longer to start than Python itself, and
// would be timed as Python's work.
std::string PythonInterpreter() {
    std::FILE* answer = ::popen("python3 -c 'import sys; print(sys.executable)'", "r");
    if (answer == nullptr) {
        return "python3";
    }
    char path[4096] = {};
    const bool read = std::fgets(path, sizeof path, answer) != nullptr;
    ::pclose(answer);
    std::string interpreter = read ? path : "";
    while (!interpreter.empty() && std::isspace(static_cast<unsigned char>(interpreter.back()))) {
        interpreter.pop_back();
    }
    return interpreter.empty() ? "python3" : interpreter;
}

// floor and python 0: not measured for this row.
void PrintRow(const char* what, unsigned records, double inputMb, const Measured& m, double floor,
              double python) {
    std::printf("  %-10s %9.1f %11.0f %8.0f %8.1f", what, m.seconds * 1e3, records / m.seconds,
                inputMb / m.seconds, m.peakMb);
    if (floor > 0 && python > 0) {
        std::printf(" %10.2f %9.3f", m.seconds / floor, m.seconds / python);
    }
    std::printf("\n");
}

// How many times the unsorted time the sort may take: the sort's own
// n log n share grows with the file.
double SortBound(unsigned records) {
    return records <= 100000 ? 1.5 : 2;
}

// The command line that exports invoices to csv, sorted or not.
std::vector<std::string> ExportArgs(const std::string& invoices, const std::string& csv,
                                    bool sort) {
    // Quiet: the closing lines would land between the benchmark's own.
    std::vector<std::string> args{KORVAN_CLI_PATH, "--quiet", invoices, kFrom, kTo, csv};
    if (sort) {
        args.insert(args.begin() + 1, "--sort");
    }
    return args;
}

// The shapes of the files users have: recurring invoices repeat whole lines,
// and one customer's many invoices share long beginnings. The sort must stay
// within its bound of the unsorted time on each, and its memory within budget.
bool MeasureShapes(Launcher& launcher, unsigned records, korvan::synthetic::Fill fill,
                   const std::string& invoices, const std::string& csv, int runs) {
    bool met = true;
    for (const korvan::synthetic::ShapeName& shape : korvan::synthetic::kShapes) {
        if (shape.shape == korvan::synthetic::Shape::Distinct) {
            continue; // measured with the other sizes' commands
        }
        const double inputMb =
            static_cast<double>(WriteInvoiceFile(invoices, records, fill, shape.shape)) / 1e6;
        CacheAsReadFromDisk(invoices);
        const std::vector<std::string> unsortedArgs = ExportArgs(invoices, csv, false);
        const std::vector<std::string> sortedArgs = ExportArgs(invoices, csv, true);
        launcher.Run("/dev/null", unsortedArgs);
        const auto csvBytes = std::filesystem::file_size(csv);
        const std::vector<Measured> measured = MeasureInTurn(
            launcher, {{"/dev/null", unsortedArgs, runs}, {"/dev/null", sortedArgs, runs}});
        const double ratio = MedianRatio(measured[1].inTurn, measured[0].inTurn);
        const double budget = 1.5 * static_cast<double>(csvBytes) / 1e6 + 20;
        const bool fast = ratio <= SortBound(records);
        const bool small = measured[1].peakMb < budget;
        std::printf("%u records, %s:\n", records, shape.name);
        PrintRow("unsorted", records, inputMb, measured[0], 0, 0);
        PrintRow("sorted", records, inputMb, measured[1], 0, 0);
        std::printf("  sorted %.2fx unsorted (<= %.1f): %s; peak sorted %.1f MB (< %.1f): %s\n",
                    ratio, SortBound(records), fast ? "met" : "MISSED", measured[1].peakMb, budget,
                    small ? "met" : "MISSED");
        met = met && fast && small;
    }
    return met;
}

// The workbook against the CSV of the same invoices.
void MeasureWorkbook(Launcher& launcher, unsigned records, korvan::synthetic::Fill fill,
                     const std::string& invoices, const std::string& csv,
                     const std::string& workbook) {
    const double inputMb = static_cast<double>(WriteInvoiceFile(invoices, records, fill)) / 1e6;
    CacheAsReadFromDisk(invoices);
    const int runs = records >= 500000 ? 3 : 7;
    std::vector<Command> commands;
    for (const bool sort : {false, true}) {
        commands.push_back({"/dev/null", ExportArgs(invoices, csv, sort), runs});
        commands.push_back({"/dev/null", ExportArgs(invoices, workbook, sort), runs});
    }
    launcher.Run("/dev/null", commands[1].argv);
    const std::vector<Measured> measured = MeasureInTurn(launcher, commands);
    std::printf("%u records: CSV %.1f MB, workbook %.1f MB\n", records,
                static_cast<double>(std::filesystem::file_size(csv)) / 1e6,
                static_cast<double>(std::filesystem::file_size(workbook)) / 1e6);
    PrintRow("CSV", records, inputMb, measured[0], 0, 0);
    PrintRow("workbook", records, inputMb, measured[1], 0, 0);
    PrintRow("CSV sort", records, inputMb, measured[2], 0, 0);
    PrintRow("book sort", records, inputMb, measured[3], 0, 0);
    std::printf("  workbook %.2fx CSV unsorted, %.2fx sorted\n",
                MedianRatio(measured[1].inTurn, measured[0].inTurn),
                MedianRatio(measured[3].inTurn, measured[2].inTurn));
}

} // namespace

int main(int argc, char** argv) {
    Launcher launcher;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<unsigned> sizes{1000, 20000, 100000};
    auto fill = korvan::synthetic::Fill::Typical;
    bool workbookOnly = false;
    std::string folder = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    for (const std::string& arg : args) {
        if (arg == "--large") {
            sizes.push_back(1000000);
        } else if (arg == "--dense") {
            fill = korvan::synthetic::Fill::Dense;
        } else if (arg == "--workbook") {
            workbookOnly = true;
        } else {
            folder = arg;
        }
    }
    const std::string invoices = folder + "/korvan-bench.rek";
    const std::string csv = folder + "/korvan-bench.csv";
    const std::string pythonCsv = folder + "/korvan-bench-python.csv";
    const std::string copy = folder + "/korvan-bench-copy.csv";
    const std::string python = KORVAN_PYTHON_EXPORT;
    const std::string interpreter = PythonInterpreter();
    const std::string workbook = folder + "/korvan-bench.xlsx";
    if (workbookOnly) {
        std::printf("%s invoices; medians; peak = largest resident set of one run\n",
                    fill == korvan::synthetic::Fill::Dense ? "dense" : "typical");
        std::printf("  %-10s %9s %11s %8s %8s\n", "", "ms", "records/s", "MB/s", "peak MB");
        for (const unsigned records : sizes) {
            if (records >= 20000) {
                MeasureWorkbook(launcher, records, fill, invoices, csv, workbook);
            }
        }
        for (const std::string& name : {invoices, csv, workbook}) {
            ::unlink(name.c_str());
        }
        return 0;
    }

    std::printf("%s invoices; medians; peak = largest resident set of one run; python: %s\n",
                fill == korvan::synthetic::Fill::Dense ? "dense" : "typical", interpreter.c_str());
    std::printf("  %-10s %9s %11s %8s %8s %10s %9s\n", "", "ms", "records/s", "MB/s", "peak MB",
                "x floor", "x python");
    bool met = true;
    for (const unsigned records : sizes) {
        const double inputMb = static_cast<double>(WriteInvoiceFile(invoices, records, fill)) / 1e6;
        CacheAsReadFromDisk(invoices);
        const std::vector<std::string> unsortedArgs = ExportArgs(invoices, csv, false);
        const std::vector<std::string> sortedArgs = ExportArgs(invoices, csv, true);
        const std::vector<std::string> pythonArgs{interpreter, python, invoices,
                                                  kFrom,       kTo,    pythonCsv};
        launcher.Run("/dev/null", unsortedArgs);
        launcher.Run("/dev/null", pythonArgs);
        std::uint64_t csvBytes = 0;
        if (!SameBytes(csv, pythonCsv, &csvBytes)) {
            std::fprintf(stderr, "the Python program wrote another CSV\n");
            return 1;
        }
        const int runs = records >= 500000 ? 3 : 15;
        const std::vector<std::string> durableWriteArgs{
            "dd", "if=" + csv, "of=" + copy, "bs=1M", "conv=fsync", "oflag=nocache", "status=none"};
        const std::vector<Measured> measured =
            MeasureInTurn(launcher, {{"/dev/null", {"cat", invoices}, runs},
                                     {copy, {"cat", csv}, runs},
                                     {"/dev/null", durableWriteArgs, runs},
                                     {"/dev/null", unsortedArgs, runs},
                                     {"/dev/null", sortedArgs, runs},
                                     {"/dev/null", pythonArgs, 5}});
        const Measured& cat = measured[0];
        const Measured& write = measured[1];
        const Measured& durableWrite = measured[2];
        const Measured& unsorted = measured[3];
        const Measured& sorted = measured[4];
        const Measured& py = measured[5];
        const double floor = cat.seconds + durableWrite.seconds;
        const double unsortedToFloor =
            MedianRatio(unsorted.inTurn, SumsInTurn(cat.inTurn, durableWrite.inTurn));
        const double unsortedToCachedFloor =
            MedianRatio(unsorted.inTurn, SumsInTurn(cat.inTurn, write.inTurn));
        const double pythonToUnsorted = MedianRatio(py.inTurn, unsorted.inTurn);
        const double sortedToUnsorted = MedianRatio(sorted.inTurn, unsorted.inTurn);
        const double csvMb = static_cast<double>(csvBytes) / 1e6;

        std::printf("%u records: invoice file %.1f MB, CSV %.1f MB\n", records, inputMb, csvMb);
        PrintRow("cat", records, inputMb, cat, floor, py.seconds);
        PrintRow("write CSV", records, inputMb, write, floor, py.seconds);
        PrintRow("CSV+fsync", records, inputMb, durableWrite, floor, py.seconds);
        PrintRow("unsorted", records, inputMb, unsorted, floor, py.seconds);
        PrintRow("sorted", records, inputMb, sorted, floor, py.seconds);
        PrintRow("python", records, inputMb, py, floor, py.seconds);

        const double sortedBudget = 1.5 * csvMb + 20;
        const bool fast = unsortedToFloor <= 2;
        const bool beatsPython = pythonToUnsorted >= 20;
        const bool sortFast = sortedToUnsorted <= SortBound(records);
        const bool flat = unsorted.peakMb < 32;
        const bool sortSmall = sorted.peakMb < sortedBudget;
        std::printf("  unsorted %.2fx floor (<= 2): %s (%.2fx cat + write CSV, no fsync); "
                    "python %.1fx unsorted (>= 20): %s;\n  sorted %.2fx unsorted (<= %.1f): %s; "
                    "peak unsorted %.1f MB (< 32): %s; sorted %.1f MB (< %.1f): %s\n",
                    unsortedToFloor, fast ? "met" : "MISSED", unsortedToCachedFloor,
                    pythonToUnsorted, beatsPython ? "met" : "MISSED", sortedToUnsorted,
                    SortBound(records), sortFast ? "met" : "MISSED", unsorted.peakMb,
                    flat ? "met" : "MISSED", sorted.peakMb, sortedBudget,
                    sortSmall ? "met" : "MISSED");
        // Small files measure start-up more than exporting: only the larger ones count.
        if (records >= 20000) {
            met = met && fast && beatsPython && sortFast && flat && sortSmall;
            met = MeasureShapes(launcher, records, fill, invoices, csv, runs) && met;
        }
    }
    for (const std::string& name : {invoices, csv, pythonCsv, copy}) {
        ::unlink(name.c_str());
    }
    std::printf("%s\n", met ? "all targets met" : "TARGET MISSED");
    return met ? 0 : 1;
}
