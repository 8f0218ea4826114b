// Where a CSV name leads, as the kernel's rules for a shell's "> name" would
// have it, whatever the system's settings: links in sticky world-writable
// folders, other users' files there, dangling links, loops, and names of the
// process's own descriptors.

#include "platform/file_replacement.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace korvan {
namespace {

using test::TempDir;

constexpr uid_t kNobody = 65534;
const std::string kKept = "kept\n";
const std::string kNew = "new;csv;\r\n";

// Writes kNew through a replacement of name; false when it is refused.
bool Export(const std::string& name) {
    try {
        os::FileReplacement file(name, std::nullopt);
        file.Write(kNew);
        file.Commit();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void Symlink(const std::string& target, const std::string& link, uid_t owner) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

struct LinkCase {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool followed;
};

// A link in a folder, to a file outside it: followed, or refused with the
// file outside untouched and nothing written anywhere.
TEST(LinkRules, LinksInStickyWorldWritableFoldersAreFollowedOnlyForTheirOwners) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to own links as another user";
    }
    const uid_t me = ::geteuid();
    const LinkCase cases[] = {
        {"another user's link in a sticky world-writable folder", 01777, me, kNobody, false},
        {"my own link there", 01777, me, me, true},
        {"the folder owner's link there", 01777, kNobody, kNobody, true},
        {"another user's link in a sticky folder only its group may write", 01770, me, kNobody,
         true},
        {"another user's link in a world-writable folder without the sticky bit", 0777, me, kNobody,
         true},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string shared = dir.File("shared");
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        test::WriteFile(dir.File("secret.txt"), kKept);
        Symlink(dir.File("secret.txt"), shared + "/out.csv", c.linkOwner);

        EXPECT_EQ(Export(shared + "/out.csv"), c.followed);
        EXPECT_EQ(test::ReadFile(dir.File("secret.txt")), c.followed ? kNew : kKept);
        struct stat link {};
        ASSERT_EQ(::lstat((shared + "/out.csv").c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link itself is never replaced";
    }
}

// The same rule for a folder link on the way to the file.
TEST(LinkRules, AFolderLinkOnTheWayIsJudgedAsALinkToTheFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to own links as another user";
    }
    TempDir dir;
    const std::string shared = dir.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(dir.File("private").c_str(), 0700), 0);
    Symlink(dir.File("private"), shared + "/folder", kNobody);
    EXPECT_FALSE(Export(shared + "/folder/out.csv"));
    EXPECT_FALSE(test::Exists(dir.File("private/out.csv")));
}

// Another user's file or named pipe in a sticky world-writable folder is not
// written; one of the folder owner's or one's own is.
TEST(LinkRules, OtherUsersFilesAndPipesInStickyWorldWritableFoldersAreNotWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to own files as another user";
    }
    struct OwnedCase {
        const char* name;
        bool pipe;
        uid_t owner;
        bool written;
    };
    const OwnedCase cases[] = {
        {"another user's file", false, kNobody, false},
        {"another user's named pipe", true, kNobody, false},
        {"my own file", false, ::geteuid(), true},
    };
    for (const OwnedCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string shared = dir.File("shared");
        ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::string target = shared + "/out.csv";
        if (c.pipe) {
            ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
        } else {
            test::WriteFile(target, kKept);
        }
        ASSERT_EQ(::chown(target.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
        EXPECT_EQ(Export(target), c.written);
        if (!c.pipe) {
            EXPECT_EQ(test::ReadFile(target), c.written ? kNew : kKept);
        }
    }
}

// As the shell's "> link": a dangling link's target is created and the link
// kept; a loop or a chain longer than the kernel's 40 links fails.
TEST(LinkRules, DanglingLinksCreateTheirTargetAndLoopsFail) {
    TempDir dir;
    ASSERT_EQ(::symlink("target.csv", dir.File("dangling").c_str()), 0);
    EXPECT_TRUE(Export(dir.File("dangling")));
    EXPECT_EQ(test::ReadFile(dir.File("target.csv")), kNew);
    struct stat link {};
    ASSERT_EQ(::lstat(dir.File("dangling").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));

    ASSERT_EQ(::symlink("b", dir.File("a").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.File("b").c_str()), 0);
    EXPECT_FALSE(Export(dir.File("a")));

    // link0 -> link1 -> ... -> linkN -> end.csv
    const auto chain = [&](int links) {
        for (int i = 0; i < links; ++i) {
            const std::string next =
                i + 1 < links ? "link" + std::to_string(i + 1) : std::string("end.csv");
            ::unlink(dir.File("link" + std::to_string(i)).c_str());
            EXPECT_EQ(::symlink(next.c_str(), dir.File("link" + std::to_string(i)).c_str()), 0);
        }
    };
    chain(40);
    EXPECT_TRUE(Export(dir.File("link0")));
    chain(41);
    EXPECT_FALSE(Export(dir.File("link0")));
    for (const std::string& entry : test::FolderEntries(dir.Path())) {
        EXPECT_EQ(entry.find(".korvan2csv-"), std::string::npos) << entry;
    }
}

// /dev/stdout and its like are the process's own descriptors: written where
// they stand, as standard output is, never the file behind them replaced.
TEST(LinkRules, NamesOfOwnDescriptorsAreWrittenThroughThem) {
    TempDir dir;
    const std::string log = dir.File("log.txt");
    test::WriteFile(log, "log\n");
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(appending, 0);
    const std::string number = std::to_string(appending);
    for (const std::string& name : {"/dev/fd/" + number, "/proc/self/fd/" + number}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Export(name));
    }
    ::close(appending);
    EXPECT_EQ(test::ReadFile(log), "log\n" + kNew + kNew);

    // A descriptor open for reading only cannot take the CSV.
    const int reading = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reading, 0);
    EXPECT_FALSE(Export("/dev/fd/" + std::to_string(reading)));
    ::close(reading);
    EXPECT_EQ(test::ReadFile(log), "log\n" + kNew + kNew);
}

// As the shell's "> pipe", a named pipe without a reader yet is waited for.
TEST(LinkRules, ANamedPipeWaitsForItsReader) {
    TempDir dir;
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the writer is first
        received = test::ReadFile(pipe);
    });
    EXPECT_TRUE(Export(pipe));
    reader.join();
    EXPECT_EQ(received, kNew);
}

// The invoice file behind a descriptor name is refused like any other name of it.
TEST(LinkRules, ADescriptorNameOfTheInvoiceFileIsRefused) {
    TempDir dir;
    test::WriteFile(dir.File("FAKT.REK"), kKept);
    const int invoices = ::open(dir.File("FAKT.REK").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(invoices, 0);
    EXPECT_THROW(os::FileReplacement("/dev/fd/" + std::to_string(invoices),
                                     os::IdentityOf(dir.File("FAKT.REK"))),
                 os::ProtectedFileError);
    ::close(invoices);
    EXPECT_EQ(test::ReadFile(dir.File("FAKT.REK")), kKept);
}

} // namespace
} // namespace korvan
