#!/bin/bash
# Puts the Windows programs in place as installed, then makes the installer
# and a portable .zip of the same files.
#   make_installer.sh BUILD_DIR VERSION ICON SETUP_EXE PORTABLE_ZIP
set -euo pipefail
build=$1
version=$2
icon=$3
setup=$4
portable=$5
here=$(cd "$(dirname "$0")" && pwd)

stage="$build/stage/korvan2csv-$version"
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
# The DLLs are installed as files, which --strip leaves as they are; their
# debugging symbols (most of libstdc++'s 24 MB) are of no use to a user.
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
find "$stage" -name '*.dll' -exec "$strip" --strip-unneeded {} +

# Installing and removing name the same files, one by one.
files="$build/stage/files.nsh"
remove="$build/stage/remove.nsh"
: >"$files"
: >"$remove"
(cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | while read -r file; do
    folder=$(dirname "$file")
    windows_folder='$INSTDIR'
    [ "$folder" = . ] || windows_folder="\$INSTDIR\\${folder//\//\\}"
    echo "SetOutPath \"$windows_folder\"" >>"$files"
    echo "File \"$stage/$file\"" >>"$files"
    echo "Delete \"\$INSTDIR\\${file//\//\\}\"" >>"$remove"
done
echo 'SetOutPath "$INSTDIR"' >>"$files"
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||' | LC_ALL=C sort -r) | while read -r folder; do
    echo "RMDir \"\$INSTDIR\\${folder//\//\\}\"" >>"$remove"
done

size_kb=$(du -sk "$stage" | cut -f1)
makensis -V2 -DVERSION="$version" -DICON="$icon" -DSIZE_KB="$size_kb" -DFILES="$files" \
    -DREMOVE="$remove" -DOUTFILE="$setup" "$here/korvan2csv.nsi"

rm -f "$portable"
(cd "$build/stage" && cmake -E tar cf "$portable" --format=zip "korvan2csv-$version")
