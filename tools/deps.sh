#!/bin/bash
# Installs the Debian packages the build and the tests need, where missing.
#   tools/deps.sh        build and tests
#   tools/deps.sh --ci   also the fuzzing, lint and packaging tools CI uses
#   tools/deps.sh --windows   the MinGW-w64 cross-compiler, Wine and NSIS
#   tools/deps.sh --windows-qt   what tools/windows_qt.sh needs to build Qt and libxlsxwriter for Windows
set -euo pipefail

# fonts-liberation: Liberation Sans Narrow, the stand-in for MS Sans Serif.
# qt6-translations-l10n: Qt's own texts (file dialog, context menus) in Polish.
# xvfb, openbox, xdotool, x11-utils: the windows under a real X server and
# window manager (tests/gui/window_manager_test.sh).
# at-spi2-core, python3-pyatspi, dbus-x11: the windows as a screen reader walks
# them (tests/gui/accessibility_test.sh).
# libacl1-dev, libattr1-dev: a replaced CSV keeps its ACL and extended attributes.
# fonts-wine: the fonts a Windows has, for the layout tests.
# locales, libc-l10n: the Polish locale, in which the system's reasons for a
# failure are checked in Polish (and Wine takes the Polish code page).
# xclip: what a user pastes into the window. btrfs-progs: a copy-on-write disk
# image for the in-place writing tests.
# libxlsxwriter-dev: the Excel workbook; python3-openpyxl reads it back in the
# tests, as a reader of our own would not.
packages=(cmake g++ make qt6-base-dev qt6-translations-l10n libicu-dev libjpeg62-turbo-dev googletest libgtest-dev fonts-liberation
    libxlsxwriter-dev python3-openpyxl
    libacl1-dev libattr1-dev locales libc-l10n fonts-wine
    xvfb openbox xdotool xclip x11-utils at-spi2-core python3-pyatspi dbus-x11 btrfs-progs)
if [ "${1:-}" = "--windows" ]; then
    # Qt for Windows is built by tools/windows_qt.sh (--windows-qt).
    # nsis: the installer; libqt6core6, libjpeg62-turbo: the licence texts it
    # ships (cmake/WindowsRuntime.cmake). The windows under Wine: Xvfb, openbox, xdotool, xclip
    # (the message box's text), Liberation (the design font's stand-in, which
    # Wine finds through fontconfig) and Qt's Polish texts.
    packages=(cmake make googletest g++-mingw-w64-x86-64-posix wine wine64 nsis libqt6core6 libjpeg62-turbo
        python3-openpyxl
        xvfb openbox xdotool xclip x11-utils fonts-liberation fonts-wine
        qt6-translations-l10n locales)
fi
if [ "${1:-}" = "--windows-qt" ]; then
    # tools/windows_qt.sh: Debian's sources unpacked and built with the host's Qt tools;
    # the -dev packages tell which source versions to build.
    packages=(cmake ninja-build dpkg-dev xz-utils patch g++-mingw-w64-x86-64-posix
        qt6-base-dev qt6-base-dev-tools libjpeg62-turbo-dev libxlsxwriter-dev zlib1g-dev)
fi
if [ "${1:-}" = "--ci" ]; then
    packages+=(clang-14 libclang-rt-14-dev clang-tidy clang-format git)
    # The Debian package and its checks (tools/package.sh).
    packages+=(dpkg-dev lintian desktop-file-utils appstream man-db)
fi
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Polish locales, made once where the packages are but they are not: the
# tests read the system's messages in Polish, also from a locale whose
# character set is not UTF-8.
if [ "${1:-}" != "--windows-qt" ] && [ "${1:-}" != "--ci" ]; then
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    for charset in UTF-8 ISO-8859-2; do
        short=$(tr -d -- - <<<"${charset,,}")
        locale -a 2>/dev/null | grep -qx "pl_PL.$short" ||
            $SUDO localedef -i pl_PL -f "$charset" "pl_PL.$charset"
    done
fi
