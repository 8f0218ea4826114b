/*
 * Checks how a list of lines becomes a CSV file on disk: the bytes written, the errors raised and
 * what is left in the folder. Write passes the lines to test::WriteCsv, and the tests judge the
 * result from outside by the file's bytes, mode, inode, owner and ACL and by the folder's entries.
 * They tell replacing the old file by a new one from writing into the old one, where the folder or
 * a mount rules replacement out. Cases that set a size limit or need an ordinary user's rights run
 * in a child process, whose exit status carries the verdict back.
 */
#include "csv_file.h"
#include "errors.h"
#include "platform/error_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace korvan {
namespace {

using test::TempDir;

const std::string kOldBytes = "old;contents;\r\n";

// Follows symbolic links and keeps the setuid, setgid and sticky bits with the permission bits.
// The struct starts zeroed, so a name that cannot be examined gives 0.
mode_t ModeOf(const std::string& name) {
    struct stat status {};
    ::stat(name.c_str(), &status);
    return status.st_mode & 07777;
}

// Keeps the strings the views point into alive for the call.
void Write(const std::string& name, const std::vector<std::string>& lines) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    test::WriteCsv(name, views);
}

TEST(WriteCsvFile, EndsEveryLineWithCrLfAndAddsNothingElse) {
    TempDir dir;
    const std::string name = dir.File("out.csv");
    // An empty list gives an empty file, not a lone line end, and an empty line gives just CR LF:
    // the third case comes to 4 + 2 + 4 = 10 bytes.
    const struct {
        std::vector<std::string> lines;
        std::string bytes;
    } cases[] = {
        {{}, ""},
        {{";;;;;;;"}, ";;;;;;;\r\n"},
        {{"a;", "", "b;"}, "a;\r\n\r\nb;\r\n"},
        {std::vector<std::string>(3000, "x;"),
         [] {
             std::string all;
             for (int i = 0; i < 3000; ++i) {
                 all += "x;\r\n";
             }
             return all;
         }()},
    };
    for (const auto& c : cases) {
        Write(name, c.lines);
        EXPECT_EQ(test::ReadFile(name), c.bytes);
    }
}

TEST(WriteCsvFile, ReplacesAnExistingFileKeepingItsPermissions) {
    TempDir dir;
    const std::string name = dir.File("out.csv");
    // The old file is 30 bytes and the new one 4, so a write that did not drop the old tail would
    // leave 26 stray bytes and fail the comparison.
    test::WriteFile(name, kOldBytes + kOldBytes);
    ::chmod(name.c_str(), 0640);
    Write(name, {"x;"});
    EXPECT_EQ(test::ReadFile(name), "x;\r\n");
    EXPECT_EQ(ModeOf(name), 0640U);
    EXPECT_EQ(test::FolderEntries(dir.Path()).size(), 1U);
}

TEST(WriteCsvFile, CreatesANewFileWithTheUsualPermissions) {
    TempDir dir;
    const std::string name = dir.File("new.csv");
    // The expected mode depends on the mask: 0666 without the bits of 022 is 0644. The mask
    // belongs to the whole process, so the old one is put back before the checks.
    const mode_t oldMask = ::umask(022);
    Write(name, {});
    ::umask(oldMask);
    EXPECT_EQ(test::ReadFile(name), "");
    EXPECT_EQ(ModeOf(name), 0644U);
}

TEST(WriteCsvFile, WritesThroughASymbolicLink) {
    TempDir dir;
    test::WriteFile(dir.File("real.csv"), kOldBytes);
    ASSERT_EQ(::symlink("real.csv", dir.File("link.csv").c_str()), 0);
    Write(dir.File("link.csv"), {"new;"});
    EXPECT_EQ(test::ReadFile(dir.File("real.csv")), "new;\r\n");
    // lstat looks at the link itself. Had a new file taken the link's place, link.csv would still
    // read correctly, but it would be a regular file.
    struct stat status {};
    ::lstat(dir.File("link.csv").c_str(), &status);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(WriteCsvFile, RefusesATargetItCannotCreateBeforeWritingAnything) {
    TempDir dir;
    ::mkdir(dir.File("folder").c_str(), 0755);
    test::WriteFile(dir.File("readonly.csv"), kOldBytes);
    ::chmod(dir.File("readonly.csv").c_str(), 0444);
    test::WriteFile(dir.File("plain"), kOldBytes);
    const std::string cases[] = {
        dir.File("missing/out.csv"),
        dir.File("folder"),
        dir.File("readonly.csv"),
        dir.File("plain/out.csv"),
        "",
    };
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW_MSG(Write(name, {"x;"}), EFCreateError, "Cannot create file " + name);
    }
    EXPECT_EQ(test::ReadFile(dir.File("readonly.csv")), kOldBytes);
    // The three entries are the ones the test made: the missing parent must not be created, nor a
    // temporary file left behind.
    EXPECT_EQ(test::FolderEntries(dir.Path()).size(), 3U);
    EXPECT_TRUE(test::FolderEntries(dir.File("folder")).empty());
}

TEST(WriteCsvFile, WritesInPlaceWhereTheFolderForbidsANewFile) {
    TempDir dir;
    // The folder is locked only after out.csv exists, since mode 0555 forbids adding names. The
    // file's mode is set by chmod because the umask could strip write bits at creation.
    const std::string locked = dir.File("locked");
    ::mkdir(locked.c_str(), 0777);
    test::WriteFile(locked + "/out.csv", kOldBytes);
    ::chmod((locked + "/out.csv").c_str(), 0666);
    ::chmod(locked.c_str(), 0555);
    // The final argument runs the child without root's rights, which would override the folder's
    // mode. Status 0 needs both outcomes: the existing file written and the new name refused.
    const int status = test::RunInChild(
        [&] {
            Write(locked + "/out.csv", {"new;"});
            try {
                Write(locked + "/other.csv", {"new;"});
            } catch (const EFCreateError&) {
                return 0;
            }
            return 1;
        },
        true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadFile(locked + "/out.csv"), "new;\r\n");
    EXPECT_EQ(test::FolderEntries(locked).size(), 1U);
}

// Written in place, the old file is touched only once the new one is sure to
// fit: under a file-size limit it stays whole. Where it fits, it ends with the
// new contents exactly, longer or shorter than the old.
TEST(WriteCsvFile, InPlaceTheOldFileIsTouchedOnlyOnceTheNewOneFits) {
    // The sizes drive the cases. longNew makes 100 lines of 101 characters plus CR LF, 10300
    // bytes, which is over the 4096 limit and over the 15 old bytes. longOld's 20000 bytes leave a
    // long tail to cut when only 6 new bytes follow.
    const std::string longOld(20000, 'o');
    const std::vector<std::string> longNew(100, std::string(100, 'n') + ";");
    const struct {
        const char* what;
        std::string old;
        std::vector<std::string> lines;
        rlim_t limit;
        bool fits;
    } cases[] = {
        {"longer than the limit", kOldBytes, longNew, 4096, false},
        {"longer than the old file", kOldBytes, longNew, RLIM_INFINITY, true},
        {"shorter than the old file", longOld, {"new;"}, RLIM_INFINITY, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string locked = dir.File("locked");
        ::mkdir(locked.c_str(), 0777);
        const std::string name = locked + "/out.csv";
        test::WriteFile(name, c.old);
        ::chmod(name.c_str(), 0666);
        ::chmod(locked.c_str(), 0555);
        const int status = test::RunInChild(
            [&] {
                // Going over RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. When
                // it is ignored, the write fails with EFBIG instead and the error path runs. The
                // limit and the signal setting stay inside the child.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit fileSize{c.limit, c.limit};
                ::setrlimit(RLIMIT_FSIZE, &fileSize);
                try {
                    Write(name, c.lines);
                } catch (const EWriteError&) {
                    return 3;
                }
                return 0;
            },
            true);
        EXPECT_EQ(status, c.fits ? 0 : 3);
        std::string expected = c.old;
        if (c.fits) {
            expected.clear();
            for (const std::string& line : c.lines) {
                expected += line + "\r\n";
            }
        }
        EXPECT_EQ(test::ReadFile(name), expected);
        EXPECT_EQ(test::FolderEntries(locked), std::vector<std::string>{"out.csv"});
    }
}

// In a folder that takes new names but never gives one up (chattr +a), the
// CSV is written all the same, new or old, and a failure leaves the old file
// whole and no file that nobody could remove.
TEST(WriteCsvFile, AnAppendOnlyFolderGetsTheCsvAndNothingElse) {
    const std::vector<std::string> lines(100, std::string(100, 'n') + ";");
    std::string expected;
    for (const std::string& line : lines) {
        expected += line + "\r\n";
    }
    const struct {
        const char* what;
        bool exists;
        rlim_t limit;
    } cases[] = {
        {"old file", true, RLIM_INFINITY},
        {"new file", false, RLIM_INFINITY},
        {"old file, over the size limit", true, 4096},
        {"new file, over the size limit", false, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string folder = dir.File("append-only");
        ::mkdir(folder.c_str(), 0777);
        const std::string name = folder + "/out.csv";
        if (c.exists) {
            test::WriteFile(name, kOldBytes);
        }
        if (!test::SetAppendOnly(folder, true)) {
            GTEST_SKIP() << "the append-only flag cannot be set here (needs root and ext4, XFS "
                            "or btrfs)";
        }
        const bool fits = c.limit == RLIM_INFINITY;
        const int status = test::RunInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            try {
                Write(name, lines);
            } catch (const EWriteError&) {
                return 3;
            }
            return 0;
        });
        const std::vector<std::string> entries = test::FolderEntries(folder);
        // A missing file is read as an empty string so that the bytes can be compared in every
        // case; the list of entries tells a missing file from an empty one.
        const std::string written = test::Exists(name) ? test::ReadFile(name) : "";
        // While the flag is set nothing in the folder can be deleted, so it is taken off once the
        // state has been read and before the TempDir goes out of scope.
        test::SetAppendOnly(folder, false);
        EXPECT_EQ(status, fits ? 0 : 3);
        EXPECT_EQ(written, fits ? expected : c.exists ? kOldBytes : "");
        EXPECT_EQ(entries, fits || c.exists ? std::vector<std::string>{"out.csv"}
                                            : std::vector<std::string>{});
    }
}

// A file mounted over another (mount --bind) cannot be renamed over: it is
// written in place, and the file under it stays as it was.
TEST(WriteCsvFile, AFileMountedOverAnotherIsWrittenInPlace) {
    TempDir dir;
    const std::string mounted = dir.File("out.csv");
    const std::string source = dir.File("source.csv");
    test::WriteFile(mounted, kOldBytes);
    test::WriteFile(source, "source;\r\n");
    // From here on the name out.csv leads to the contents of source.csv, and the original out.csv
    // is hidden beneath. A rename onto a mount point fails with EBUSY.
    if (::mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "a bind mount needs root";
    }
    // The write error is noted in a flag, not reported at once, so that the unmount is reached
    // before the checks.
    bool written = true;
    try {
        Write(mounted, {"new;"});
    } catch (const EWriteError&) {
        written = false;
    }
    const std::vector<std::string> entries = test::FolderEntries(dir.Path());
    ::umount2(mounted.c_str(), MNT_DETACH);
    EXPECT_TRUE(written);
    // With the mount gone, out.csv shows the covered file again, so each file can be checked on
    // its own.
    EXPECT_EQ(test::ReadFile(source), "new;\r\n");
    EXPECT_EQ(test::ReadFile(mounted), kOldBytes);
    EXPECT_EQ(entries, (std::vector<std::string>{"out.csv", "source.csv"}));
}

// A file-size limit makes the disk "fill up" part of the way through.
TEST(WriteCsvFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    TempDir dir;
    const std::string name = dir.File("out.csv");
    test::WriteFile(name, kOldBytes);
    // Each line takes 201 + 2 bytes, 203000 in all, so the three limits stop the write at the
    // first byte, near the start and after about three quarters.
    const std::vector<std::string> lines(1000, std::string(200, 'z') + ";");
    for (const rlim_t limit : {rlim_t{0}, rlim_t{4096}, rlim_t{150000}}) {
        SCOPED_TRACE(limit);
        const int status = test::RunInChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            try {
                Write(name, lines);
            } catch (const EWriteError& error) {
                return std::string(error.what()) == "Stream write error" ? 0 : 2;
            }
            return 1;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(test::ReadFile(name), kOldBytes);
        EXPECT_EQ(test::FolderEntries(dir.Path()), std::vector<std::string>{"out.csv"});
    }
}

// What failed stays the first line; why, in the system's words, comes with it.
// The export's own reason for an empty name; the system's for the rest.
TEST(WriteCsvFile, FailuresSayWhy) {
    TempDir dir;
    test::WriteFile(dir.File("plain"), kOldBytes);
    test::WriteFile(dir.File("readonly.csv"), kOldBytes);
    ::chmod(dir.File("readonly.csv").c_str(), 0444);
    ::mkdir(dir.File("locked").c_str(), 0555);
    const std::vector<std::string> lines(1000, std::string(200, 'z') + ";");
    // The message says what failed and the reason says why; sizeLimit and asUser bring the failure
    // about. Only one case lowers the limit, while /dev/full answers every write with ENOSPC by
    // itself.
    const struct {
        const char* cause;
        std::string name;
        rlim_t sizeLimit;
        bool asUser; // as root every file may be written
        std::string message;
        std::string reason;
    } cases[] = {
        {"missing folder", dir.File("brak/out.csv"), RLIM_INFINITY, false,
         "Cannot create file " + dir.File("brak/out.csv"), os::SystemErrorText(ENOENT)},
        {"a file for a folder", dir.File("plain/out.csv"), RLIM_INFINITY, false,
         "Cannot create file " + dir.File("plain/out.csv"), os::SystemErrorText(ENOTDIR)},
        {"read-only folder", dir.File("locked/out.csv"), RLIM_INFINITY, true,
         "Cannot create file " + dir.File("locked/out.csv"), os::SystemErrorText(EACCES)},
        {"read-only file", dir.File("readonly.csv"), RLIM_INFINITY, true,
         "Cannot create file " + dir.File("readonly.csv"), os::SystemErrorText(EACCES)},
        {"full disk", "/dev/full", RLIM_INFINITY, false, "Stream write error",
         os::SystemErrorText(ENOSPC)},
        {"size limit", dir.File("out.csv"), 4096, false, "Stream write error",
         os::SystemErrorText(EFBIG)},
        {"empty name", "", RLIM_INFINITY, false, "Cannot create file ",
         "Nie podano nazwy pliku wynikowego."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        // An empty expected reason would let an error that gives none pass.
        ASSERT_FALSE(c.reason.empty());
        const int status = test::RunInChild(
            [&] {
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit fileSize{c.sizeLimit, c.sizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &fileSize);
                try {
                    Write(c.name, lines);
                } catch (const Exception& error) {
                    return error.what() == c.message && error.Reason() == c.reason ? 0 : 2;
                }
                return 1;
            },
            c.asUser);
        EXPECT_EQ(status, 0);
    }
    EXPECT_EQ(test::ReadFile(dir.File("readonly.csv")), kOldBytes);
}

// The reasons are in the user's language, whatever the locale's character
// set, and English where no language is set.
TEST(SystemErrorText, SpeaksTheUsersLanguage) {
    const char* locale = std::getenv("LC_ALL");
    // The null check comes first because a string_view must not be built from a null pointer. Only
    // the start is compared, so pl_PL.UTF-8 and pl_PL.ISO-8859-2 both count as Polish.
    const bool polish = locale != nullptr && std::string_view(locale).starts_with("pl_PL");
    EXPECT_EQ(os::SystemErrorText(EACCES), polish ? "Brak dostępu" : "Permission denied");
    EXPECT_EQ(os::SystemErrorText(ENOSPC),
              polish ? "Brak miejsca na urządzeniu" : "No space left on device");
}

// Writing into a file keeps its inode number, while renaming a new file over the name changes it.
ino_t InodeOf(const std::string& name) {
    struct stat status {};
    ::stat(name.c_str(), &status);
    return status.st_ino;
}

// A name at the length limit, and a path near it, must still be replaced in one
// step: a new inode shows the old file was replaced, not written in place.
TEST(WriteCsvFile, ReplacesFilesWhoseNamesAreAsLongAsTheSystemAllows) {
    TempDir dir;
    // Folders down to where a name of NAME_MAX bytes makes a path of PATH_MAX - 1
    // bytes, the terminating NUL included.
    std::string deep = dir.Path();
    // With PATH_MAX 4096 and NAME_MAX 255 this is 3838: a slash and the longest name bring the
    // path to 4094 bytes, 4095 with the NUL.
    const std::size_t folderLength = PATH_MAX - 1 - 1 - NAME_MAX - 1;
    // Another level needs a slash and at least one letter, so the loop stops when a single byte is
    // left, and the path may end one byte short.
    while (deep.size() + 1 < folderLength) {
        // A level takes up to 200 letters, which is under NAME_MAX, and the last takes what
        // remains: from 3700 bytes that is min(200, 137) = 137, which lands on 3838.
        deep += "/" + std::string(std::min<std::size_t>(200, folderLength - deep.size() - 1), 'd');
        ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    }
    const std::string longest(NAME_MAX, 'n');
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"a name of 255 bytes", dir.File(longest)},
        {"a name of 236 bytes", dir.File(std::string(236, 'm'))},
        {"a path at the limit", deep + "/" + longest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.name, {"first;"});
        EXPECT_EQ(test::ReadFile(c.name), "first;\r\n");
        // The first write creates the file and the second has to replace it, so the inode is taken
        // in between.
        const ino_t before = InodeOf(c.name);
        Write(c.name, {"second;"});
        EXPECT_EQ(test::ReadFile(c.name), "second;\r\n");
        EXPECT_NE(InodeOf(c.name), before);
    }
    EXPECT_EQ(test::FolderEntries(deep).size(), 1U);
}

// In a folder like /tmp only the owner may rename over a file that others may
// write; such a file is written in place, as where no new file is allowed.
TEST(WriteCsvFile, WritesInPlaceSomeoneElsesFileInAStickyFolder) {
    TempDir dir;
    const std::string shared = dir.File("shared");
    ::mkdir(shared.c_str(), 0777);
    ::chmod(shared.c_str(), 01777);
    const std::string name = shared + "/out.csv";
    test::WriteFile(name, kOldBytes);
    ::chmod(name.c_str(), 0666);
    // When the test runs as root, the file is root's and the child is another user, so the sticky
    // bit bars the rename, while mode 0666 still lets the child write into the file.
    const int status = test::RunInChild(
        [&] {
            Write(name, {"new;"});
            return 0;
        },
        true);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(test::ReadFile(name), "new;\r\n");
    EXPECT_EQ(test::FolderEntries(shared), std::vector<std::string>{"out.csv"});
}

TEST(WriteCsvFile, TheReplacedFileKeepsItsOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another user";
    }
    TempDir dir;
    const std::string name = dir.File("out.csv");
    test::WriteFile(name, kOldBytes);
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // A file newly created by root belongs to root, so an owner other than root is needed to show
    // whether ownership was carried over.
    ASSERT_EQ(::chown(name.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    ::chmod(name.c_str(), 0640);
    Write(name, {"x;"});
    struct stat status {};
    ::stat(name.c_str(), &status);
    EXPECT_EQ(status.st_uid, nobody->pw_uid);
    EXPECT_EQ(status.st_gid, nobody->pw_gid);
    EXPECT_EQ(status.st_mode & 07777, 0640U);
    EXPECT_EQ(test::ReadFile(name), "x;\r\n");
}

// Gives the access ACL as text, so that two can be compared as strings and printed on failure. An
// ACL that cannot be read gives "(none)".
std::string AclText(const std::string& name) {
    const acl_t acl = ::acl_get_file(name.c_str(), ACL_TYPE_ACCESS);
    if (acl == nullptr) {
        return "(none)";
    }
    char* text = ::acl_to_text(acl, nullptr);
    std::string copy = text != nullptr ? text : "(none)";
    ::acl_free(text);
    ::acl_free(acl);
    return copy;
}

// With an ACL, the mode's group bits are its mask: copied alone they would
// let the whole group write. The ACL and the extended attributes go over as
// they were.
TEST(WriteCsvFile, TheReplacedFileKeepsItsAclAndExtendedAttributes) {
    TempDir dir;
    const std::string name = dir.File("out.csv");
    test::WriteFile(name, kOldBytes);
    // The owning group may only read, but the mask is rw, so stat shows the mode as 0664. A new
    // file given just that mode would let the owning group write.
    const acl_t acl = ::acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::r--");
    ASSERT_NE(acl, nullptr);
    if (::acl_set_file(name.c_str(), ACL_TYPE_ACCESS, acl) != 0) {
        ::acl_free(acl);
        GTEST_SKIP() << "no ACLs here";
    }
    ::acl_free(acl);
    if (::setxattr(name.c_str(), "user.note", "keep", 4, 0) != 0) {
        GTEST_SKIP() << "no user attributes here";
    }
    const std::string before = AclText(name);
    // Without this check, two unreadable ACLs would compare equal as "(none)" and the test would
    // prove nothing.
    ASSERT_NE(before.find("mask::rw-"), std::string::npos) << before; // a named user's entry set

    Write(name, {"x;"});
    EXPECT_EQ(test::ReadFile(name), "x;\r\n");
    EXPECT_EQ(AclText(name), before);
    char note[16] = {};
    // The attribute was stored as 4 bytes without a NUL, so the returned length is checked and the
    // string below is built from exactly 4 bytes.
    ASSERT_EQ(::getxattr(name.c_str(), "user.note", note, sizeof note), 4);
    EXPECT_EQ(std::string(note, 4), "keep");
}

} // namespace
} // namespace korvan
