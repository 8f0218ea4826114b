#!/bin/bash
# Builds the libraries the Windows programs need for 64-bit Windows from
# Debian's own source packages with MinGW-w64, once, into cache folders outside
# the checkout: Qt (qtbase) with libjpeg-turbo, and libxlsxwriter with zlib.
# Each has a folder of its own, so that a change to one leaves the other built.
# A build already there is reused as it is. Prints the two folders, Qt's
# first, one a line.
#   tools/windows_qt.sh
# KORVAN_CACHE chooses the cache (default ~/.cache/korvan2csv).
#
# Qt's own tools (moc, rcc, uic) come from the host's Qt, which must be the
# same version as the source: the source is asked for by the host's version.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cache=${KORVAN_CACHE:-${XDG_CACHE_HOME:-${HOME:-/root}/.cache}/korvan2csv}
jobs=$(nproc)

bash "$here/tools/deps.sh" --windows-qt >&2

compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
qt_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev-tools)
jpeg_version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev)
xlsx_version=$(dpkg-query -W -f='${source:Version}' libxlsxwriter-dev)
zlib_version=$(dpkg-query -W -f='${source:Version}' zlib1g-dev)

# The toolchain the installed Qt chain-loads by its path: it lives in the
# cache beside the prefixes, so the path stays as long as the build does.
toolchain_text='set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)'

# Shared libraries: the program is not free software, and Qt's LGPL asks that
# the user can put in another Qt, which separate DLLs allow.
# Only what the program and its tests use is built (left out: the Direct2D
# platform, graphics view, PDF, ODF and Markdown, movies and GIF, and widgets
# nothing here shows), which keeps this build short enough for CI: see
# docs/windows.md. Without Direct2D, Qt 6.4 builds its opt-in DirectWrite
# font database in part only: it goes too (the GDI one is the default). Qt's
# JPEG reader uses the libjpeg-turbo built here; Qt's bundled copies stand in
# for the other libraries Debian has no MinGW build of. The +dfsg source lacks
# the Windows tablet header, hence no tablet events.
qt_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF
    -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_graphicsview=OFF -DFEATURE_pdf=OFF
    -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_movie=OFF -DFEATURE_gif=OFF -DFEATURE_undocommand=OFF -DFEATURE_mdiarea=OFF
    -DFEATURE_calendarwidget=OFF -DFEATURE_colordialog=OFF -DFEATURE_fontdialog=OFF
    -DFEATURE_wizard=OFF -DFEATURE_systemtrayicon=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=ON
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF)
jpeg_options=(-DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF)
# libxlsxwriter static, with its own minizip and temporary files (which Windows
# deletes when they close, even after a kill), without the MD5 it only uses to
# share images; zlib static too.
zlib_options=(-DCMAKE_BUILD_TYPE=Release)
xlsx_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTS=OFF
    -DBUILD_EXAMPLES=OFF -DUSE_SYSTEM_MINIZIP=OFF -DUSE_STANDARD_TMPFILE=OFF -DUSE_NO_MD5=ON)

key=$(printf '%s\n' "$toolchain_text" "${qt_options[@]}" "${jpeg_options[@]}" | sha256sum | cut -c1-10)
qt_folder="$cache/windows-qt-${qt_version}-jpeg-${jpeg_version#*:}-gcc-${compiler}-${key}"
key=$(printf '%s\n' "$toolchain_text" "${zlib_options[@]}" "${xlsx_options[@]}" | sha256sum | cut -c1-10)
xlsx_folder="$cache/windows-xlsxwriter-${xlsx_version}-zlib-${zlib_version#*:}-gcc-${compiler}-${key}"
if [ -f "$qt_folder/done" ] && [ -f "$xlsx_folder/done" ]; then
    printf '%s\n' "$qt_folder" "$xlsx_folder"
    exit 0
fi

# The sources and the build trees stay after a failure, to be looked at; the
# next attempt starts over.
work="$cache/work"
rm -rf "$work"
mkdir -p "$work"

# A private apt state with deb-src entries for the system's own Debian
# sources: the system's apt configuration is left as it is.
apt_dir="$work/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /Suites:[^\n]*bookworm/ { sub(/Types: deb/, "Types: deb-src"); print }' \
        /etc/apt/sources.list.d/debian.sources >"$apt_dir/parts/debian.sources"
fi
if [ -f /etc/apt/sources.list ]; then
    awk '$1 == "deb" && $3 ~ /^bookworm/ { $1 = "deb-src"; print }' /etc/apt/sources.list \
        >"$apt_dir/parts/debian.list"
fi
apt_private=(-o Dir::Etc::SourceParts="$apt_dir/parts" -o Dir::Etc::SourceList=/dev/null
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache"
    -o APT::Sandbox::User=root)
apt-get "${apt_private[@]}" update -qq >&2
sources=()
[ -f "$qt_folder/done" ] || sources+=("qt6-base=$qt_version" "libjpeg-turbo=$jpeg_version")
[ -f "$xlsx_folder/done" ] || sources+=("libxlsxwriter=$xlsx_version" "zlib=$zlib_version")
(cd "$work" && apt-get "${apt_private[@]}" source --download-only -qq "${sources[@]}" >&2)

# Debian's security fixes, and none of its Linux packaging patches.
# dpkg-source warns that it cannot verify the maintainer's signature (no
# keyring here); apt has checked every file against Debian's signed indexes.
unpack() { # dsc folder
    dpkg-source -x --skip-patches "$1" "$2" >/dev/null
    local patch
    for patch in $(grep '^cve-' "$2/debian/patches/series" 2>/dev/null || true); do
        patch -d "$2" -p1 -s <"$2/debian/patches/$patch"
    done
}

# cmake with its output in FOLDER/LOG.log; a failure shows the log's end.
cmake_logged() { # log cmake-arguments...
    local log="$folder/$1.log"
    shift
    cmake "$@" >"$log" 2>&1 || { tail -40 "$log" >&2; return 1; }
}

# Unpacks, configures, builds and installs one source package into FOLDER/NAME.
build() { # name dsc cmake-options...
    local name=$1 dsc=$2
    shift 2
    unpack "$dsc" "$work/$name"
    cmake_logged "$name-configure" -G Ninja -S "$work/$name" -B "$work/$name-build" \
        -DCMAKE_TOOLCHAIN_FILE="$folder/toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$folder/$name" "$@"
    cmake_logged "$name-build" --build "$work/$name-build" -j"$jobs"
    cmake_logged "$name-install" --install "$work/$name-build"
}

# zlib's static library alone: its DLL needs the Windows resources that
# Debian's source leaves out.
build_zlib() {
    unpack "$work"/zlib_*.dsc "$work/zlib"
    cmake_logged zlib-configure -G Ninja -S "$work/zlib" -B "$work/zlib-build" \
        -DCMAKE_TOOLCHAIN_FILE="$folder/toolchain.cmake" "${zlib_options[@]}"
    cmake_logged zlib-build --build "$work/zlib-build" --target zlibstatic
    mkdir -p "$folder/zlib/include" "$folder/zlib/lib"
    cp "$work/zlib/zlib.h" "$work/zlib-build/zconf.h" "$folder/zlib/include/"
    cp "$work/zlib-build/libzlibstatic.a" "$folder/zlib/lib/"
}

# Starts a cache folder afresh, with the toolchain its libraries' CMake
# files load.
start_folder() { # folder
    folder=$1
    rm -rf "$folder"
    mkdir -p "$folder"
    printf '%s\n' "$toolchain_text" >"$folder/toolchain.cmake"
}

if [ ! -f "$qt_folder/done" ]; then
    start_folder "$qt_folder"
    echo "Building libjpeg-turbo $jpeg_version for Windows" >&2
    build jpeg "$work"/libjpeg-turbo_*.dsc "${jpeg_options[@]}"
    echo "Building Qt $qt_version for Windows (about 30 minutes on two cores)" >&2
    build qt "$work"/qt6-base_*.dsc "${qt_options[@]}" -DJPEG_INCLUDE_DIR="$folder/jpeg/include" \
        -DJPEG_LIBRARY_RELEASE="$folder/jpeg/lib/libjpeg.a"
    touch "$folder/done"
fi

if [ ! -f "$xlsx_folder/done" ]; then
    start_folder "$xlsx_folder"
    echo "Building zlib $zlib_version and libxlsxwriter $xlsx_version for Windows" >&2
    build_zlib
    build xlsxwriter "$work"/libxlsxwriter_*.dsc "${xlsx_options[@]}" \
        -DZLIB_INCLUDE_DIR="$folder/zlib/include" -DZLIB_LIBRARY="$folder/zlib/lib/libzlibstatic.a"
    # Their licences, for the installer: libxlsxwriter's names those of the
    # code it carries (minizip, tmpfileplus).
    mkdir -p "$folder/licenses"
    cp "$work/xlsxwriter/debian/copyright" "$folder/licenses/libxlsxwriter.txt"
    cp "$work/zlib/debian/copyright" "$folder/licenses/zlib.txt"
    touch "$folder/done"
fi

rm -rf "$work"
printf '%s\n' "$qt_folder" "$xlsx_folder"
