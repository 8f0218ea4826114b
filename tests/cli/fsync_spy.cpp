// Loaded into the command line with LD_PRELOAD by the tests: records each
// flush of a folder in the file KORVAN_FSYNC_LOG names, and makes it fail with
// EIO where KORVAN_FSYNC_FOLDER_FAILS is set, as a disk that cannot write the
// folder would.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        if (const char* log = std::getenv("KORVAN_FSYNC_LOG")) {
            if (std::FILE* file = std::fopen(log, "a")) {
                std::fputs("folder\n", file);
                std::fclose(file);
            }
        }
        if (std::getenv("KORVAN_FSYNC_FOLDER_FAILS") != nullptr) {
            errno = EIO;
            return -1;
        }
    }
    return real(fd);
}
