// Acts at the exact moments the CSV replacement is exposed: when the new CSV is
// complete and about to replace the old one, and when its temporary file has a
// name but has not replaced anything yet. The OS calls that mark those moments
// are wrapped here, which is why these tests have a program of their own. Each
// test runs twice: with nameless temporary files, and as on a file system that
// has none.

#include "csv_file.h"
#include "errors.h"
#include "export_run.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One-shot hooks, each run at the next call of its function.
std::function<void()> beforeFsync;
std::function<void()> beforeRename;
bool noNamelessFiles = false;
// The next so many calls of fsync fail as a failed write-back does.
std::atomic<int> failingFlushes = 0;

template <typename Function> Function* Real(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

void RunHook(std::function<void()>& hook) {
    if (hook) {
        std::exchange(hook, nullptr)();
    }
}

} // namespace

extern "C" int fsync(int fd) {
    RunHook(beforeFsync);
    if (failingFlushes.fetch_sub(1) > 0) {
        errno = EIO;
        return -1;
    }
    return Real<int(int)>("fsync")(fd);
}

extern "C" int openat(int folder, const char* name, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = static_cast<mode_t>(va_arg(rest, unsigned));
        va_end(rest);
    }
    if (noNamelessFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return Real<int(int, const char*, int, ...)>("openat")(folder, name, flags, mode);
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    RunHook(beforeRename);
    return Real<int(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder,
                                                                     to);
}

namespace korvan {
namespace {

using test::RecordBuilder;
using test::TempDir;

const std::string kOldCsv = "earlier;export;\r\n";

class ReplacementMoment : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { noNamelessFiles = GetParam(); }
    void TearDown() override {
        beforeFsync = nullptr;
        beforeRename = nullptr;
        noNamelessFiles = false;
        failingFlushes = 0;
    }

    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const std::string& entry : test::FolderEntries(dir_.Path())) {
            if (entry.starts_with(".korvan2csv-")) {
                found.push_back(entry);
            }
        }
        return found;
    }

    void Write(const std::string& line) {
        const std::vector<std::string_view> lines{line};
        test::WriteCsv(output_, lines);
    }

    TempDir dir_;
    std::string invoices_ = dir_.File("FAKT.REK");
    std::string output_ = dir_.File("out.csv");
};

TEST_P(ReplacementMoment, AnOutputLinkRetargetedToTheInvoiceFileDuringTheRunIsRefused) {
    RecordBuilder record;
    record.Text(32, "Kowalski").Date(1, 1, 2000);
    const std::string invoiceBytes = record.Bytes();
    test::WriteFile(invoices_, invoiceBytes);
    test::WriteFile(dir_.File("other.csv"), kOldCsv);
    ASSERT_EQ(::symlink("other.csv", output_.c_str()), 0);
    beforeFsync = [&] {
        ASSERT_EQ(::symlink("FAKT.REK", dir_.File("tmp").c_str()), 0);
        ASSERT_EQ(::rename(dir_.File("tmp").c_str(), output_.c_str()), 0);
    };
    EXPECT_THROW_MSG(ExportRun(invoices_, "01-01-1995", "31-12-2099", output_, false),
                     EFCreateError, "Plik wynikowy nie może być plikiem faktur: " + output_);
    EXPECT_EQ(beforeFsync, nullptr) << "the hook never ran";
    EXPECT_EQ(test::ReadFile(invoices_), invoiceBytes);
    EXPECT_EQ(test::ReadFile(dir_.File("other.csv")), kOldCsv);
    EXPECT_TRUE(Temporaries().empty());
}

// The write-back started while the CSV is written does not wait for the disk:
// a failure of it is met by the flush before the replacement, and the run
// fails with the old CSV kept.
TEST_P(ReplacementMoment, AWriteBackFailureFailsTheRun) {
    test::WriteFile(output_, kOldCsv);
    failingFlushes = 1;
    {
        TCsvFile csv(TOutputFile(output_, std::nullopt));
        const std::string line(1000, 'x');
        for (int i = 0; i < 3000; ++i) { // some megabytes
            csv.Add(line);
        }
        EXPECT_THROW(csv.Commit(), EWriteError);
    }
    EXPECT_LE(failingFlushes.load(), 0) << "no flush was made";
    EXPECT_TRUE(test::ReadFile(output_) == kOldCsv) << "the old CSV was changed";
    EXPECT_TRUE(Temporaries().empty());
}

// A run killed between naming its temporary file and the replacement leaves
// that file; the next run of the same output removes it.
TEST_P(ReplacementMoment, TheNextRunRemovesWhatAKilledRunLeft) {
    test::WriteFile(output_, kOldCsv);
    const int status = test::RunInChild([&] {
        beforeRename = [] { ::_exit(9); };
        Write("new;");
        return 0;
    });
    ASSERT_EQ(status, 9);
    ASSERT_EQ(Temporaries().size(), 1U);
    EXPECT_EQ(test::ReadFile(output_), kOldCsv);

    Write("newer;");
    EXPECT_EQ(test::ReadFile(output_), "newer;\r\n");
    EXPECT_TRUE(Temporaries().empty());
}

// ...but never the temporary file of a run that is still going.
TEST_P(ReplacementMoment, ARunLeavesTheTemporaryFileOfALiveRunAlone) {
    test::WriteFile(output_, kOldCsv);
    int paused[2];
    int resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        beforeRename = [&] {
            char signal = 'p';
            (void)!::write(paused[1], &signal, 1);
            (void)!::read(resume[0], &signal, 1);
        };
        try {
            Write("from the first run;");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    char signal = 0;
    ASSERT_EQ(::read(paused[0], &signal, 1), 1);
    ASSERT_EQ(Temporaries().size(), 1U);
    Write("from the second run;");
    EXPECT_EQ(Temporaries().size(), 1U);
    ASSERT_EQ(::write(resume[1], &signal, 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::ReadFile(output_), "from the first run;\r\n");
    EXPECT_TRUE(Temporaries().empty());
    for (const int fd : {paused[0], paused[1], resume[0], resume[1]}) {
        ::close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(, ReplacementMoment, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Nameless"; });

} // namespace
} // namespace korvan
