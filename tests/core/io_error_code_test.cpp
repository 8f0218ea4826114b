#include "errors.h"
#include "platform/io_error_code.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace korvan {
namespace {

TEST(InOutErrorCode, AnOsErrorShowsTheMessageOfTheSameMeaning) {
    const struct {
        int systemError;
        std::string message;
    } cases[] = {
        {ENOENT, "File not found"},
        {ENOTDIR, "Invalid filename"},
        {ENAMETOOLONG, "Invalid filename"},
        {ELOOP, "Invalid filename"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {EISDIR, "File access denied"},
        {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},
        // A failing disk or CD: EIO is 5 on Linux, but no "access denied".
        {EIO, "I/O error 23"},
        {ETXTBSY, "I/O error 32"},
        {EFBIG, "I/O error 223"},
        {EXDEV, "I/O error " + std::to_string(1000 + EXDEV)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.systemError));
        EXPECT_EQ(EInOutError(os::InOutErrorCode(c.systemError)).what(), c.message);
    }
}

// Short reads have a code of their own, and no OS error may pass for one.
TEST(InOutErrorCode, NoOsErrorTakesACodeOfTheReadersOwn) {
    for (int systemError = 1; systemError < 4096; ++systemError) {
        SCOPED_TRACE(systemError);
        const int code = os::InOutErrorCode(systemError);
        EXPECT_NE(code, EInOutError::kReadBeyondEndOfFile);
        EXPECT_NE(code, 106);
        if (systemError != ENOSPC && systemError != EDQUOT) {
            EXPECT_NE(code, 101);
        }
    }
}

} // namespace
} // namespace korvan
