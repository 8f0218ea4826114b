# Cross-build for 64-bit Windows with Debian's MinGW-w64, tests run under Wine:
# the POSIX-threads flavour, which the program does not need (it runs on one
# thread) but Qt's own threads and the tests' std::thread do.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# -DKORVAN_WINDOWS_XLSXWRITER=FOLDER names the libxlsxwriter and zlib that
# tools/windows_qt.sh built (the second folder it prints), which every program
# links. With -DKORVAN_WINDOWS_QT=FOLDER (the first), the windowed program too,
# with the Qt and libjpeg built there.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(KORVAN_WINDOWS_QT "" CACHE PATH "Qt and libjpeg built for Windows by tools/windows_qt.sh")
set(KORVAN_WINDOWS_XLSXWRITER "" CACHE PATH
    "libxlsxwriter and zlib built for Windows by tools/windows_qt.sh")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(KORVAN_WINDOWS_XLSXWRITER)
    list(APPEND CMAKE_FIND_ROOT_PATH ${KORVAN_WINDOWS_XLSXWRITER}/xlsxwriter
         ${KORVAN_WINDOWS_XLSXWRITER}/zlib)
    set(ZLIB_LIBRARY ${KORVAN_WINDOWS_XLSXWRITER}/zlib/lib/libzlibstatic.a)
endif()
if(KORVAN_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${KORVAN_WINDOWS_QT}/qt ${KORVAN_WINDOWS_QT}/jpeg)
    # moc, rcc and uic are the host's, of the same version.
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine in a prefix of the build's own, quiet, without the .NET and browser
# engines it would offer to download.
find_program(KORVAN_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix
    WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${KORVAN_WINE})
