// The replacement's refusal to overwrite the protected file must hold at the
// moment it replaces anything, not only when it starts: the name can be made
// to lead elsewhere while the new contents are written.

#include "platform/file_replacement.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvan {
namespace {

using test::TempDir;

const std::string kInvoices = "the invoices";
const std::string kOther = "other;csv;\r\n";

struct Retarget {
    const char* name;
    // Changes the folder after the replacement has started.
    std::function<void(const TempDir&)> change;
};

TEST(FileReplacement, RefusesAtCommitATargetThatHasComeToLeadToTheProtectedFile) {
    const Retarget cases[] = {
        {"the symbolic link retargeted",
         [](const TempDir& dir) {
             ASSERT_EQ(::symlink("FAKT.REK", dir.File("tmp-link").c_str()), 0);
             ASSERT_EQ(::rename(dir.File("tmp-link").c_str(), dir.File("out.csv").c_str()), 0);
         }},
        {"the linked file replaced by a second name of the protected file",
         [](const TempDir& dir) {
             ASSERT_EQ(::unlink(dir.File("other.csv").c_str()), 0);
             ASSERT_EQ(::link(dir.File("FAKT.REK").c_str(), dir.File("other.csv").c_str()), 0);
         }},
        {"the protected file renamed over the linked file",
         [](const TempDir& dir) {
             ASSERT_EQ(::rename(dir.File("FAKT.REK").c_str(), dir.File("other.csv").c_str()), 0);
         }},
    };
    for (const Retarget& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        test::WriteFile(dir.File("FAKT.REK"), kInvoices);
        test::WriteFile(dir.File("other.csv"), kOther);
        ASSERT_EQ(::symlink("other.csv", dir.File("out.csv").c_str()), 0);
        const auto invoices = os::IdentityOf(dir.File("FAKT.REK"));
        ASSERT_TRUE(invoices);
        {
            os::FileReplacement file(dir.File("out.csv"), invoices);
            file.Write("new;csv;\r\n");
            c.change(dir);
            EXPECT_THROW(file.Commit(), os::ProtectedFileError);
        }
        // Whichever name it now has, the protected file holds what it held.
        for (const char* name : {"FAKT.REK", "other.csv", "out.csv"}) {
            if (os::IdentityOf(dir.File(name)) == invoices) {
                EXPECT_EQ(test::ReadFile(dir.File(name)), kInvoices) << name;
            }
        }
        for (const std::string& entry : test::FolderEntries(dir.Path())) {
            EXPECT_EQ(entry.find(".korvan2csv-"), std::string::npos) << entry;
        }
    }
}

TEST(FileReplacement, RefusesAtOnceATargetThatIsTheProtectedFile) {
    TempDir dir;
    test::WriteFile(dir.File("FAKT.REK"), kInvoices);
    ASSERT_EQ(::symlink("FAKT.REK", dir.File("link").c_str()), 0);
    ASSERT_EQ(::link(dir.File("FAKT.REK").c_str(), dir.File("second").c_str()), 0);
    const auto invoices = os::IdentityOf(dir.File("FAKT.REK"));
    for (const char* name : {"FAKT.REK", "link", "second"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(os::FileReplacement(dir.File(name), invoices), os::ProtectedFileError);
    }
    EXPECT_EQ(test::ReadFile(dir.File("FAKT.REK")), kInvoices);
}

// Where the folder forbids new files the target is written in place; it is
// checked, on the open file itself, before it is cut to nothing.
TEST(FileReplacement, NeverCutsTheProtectedFileWhenWritingInPlace) {
    TempDir dir;
    const std::string locked = dir.File("locked");
    ::mkdir(locked.c_str(), 0777);
    test::WriteFile(locked + "/FAKT.REK", kInvoices);
    ::chmod((locked + "/FAKT.REK").c_str(), 0666);
    ::chmod(locked.c_str(), 0555);
    const auto invoices = os::IdentityOf(locked + "/FAKT.REK");
    const int status = test::RunInChild(
        [&] {
            try {
                os::FileReplacement file(locked + "/FAKT.REK", invoices);
            } catch (const os::ProtectedFileError&) {
                return 0;
            }
            return 1;
        },
        true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadFile(locked + "/FAKT.REK"), kInvoices);
}

} // namespace
} // namespace korvan
