#!/usr/bin/env python3
"""What a finished Windows program carries, read from the installed files:
   installed_set_check.py PROGRAM_FOLDER
the manifest of both programs (common controls 6, asInvoker, the supported
Windows versions; per-monitor DPI awareness for the windowed one), the
windowed program's icon in every size Windows asks for, and the licence
texts with the notice of where the sources are."""
import struct
import sys
from pathlib import Path

RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24


def resources(exe):
    """{type: [(id, bytes)]} of a PE file's resource section."""
    data = exe.read_bytes()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    table = pe + 24 + optional_size
    for i in range(sections):
        name, vsize, vaddr, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            break
    else:
        return {}

    def entries(offset):
        named, ids = struct.unpack_from("<12xHH", data, raw + offset)
        for k in range(named + ids):
            ident, target = struct.unpack_from("<II", data, raw + offset + 16 + 8 * k)
            yield ident, target

    found = {}
    for kind, to_names in entries(0):
        for ident, to_languages in entries(to_names & 0x7FFFFFFF):
            for _, leaf in entries(to_languages & 0x7FFFFFFF):
                address, size = struct.unpack_from("<II", data, raw + leaf)
                start = raw + address - vaddr
                found.setdefault(kind, []).append((ident, data[start:start + size]))
    return found


def check_manifest(exe, windowed):
    manifests = resources(exe).get(RT_MANIFEST, [])
    assert len(manifests) == 1, f"{exe.name}: {len(manifests)} manifests"
    text = manifests[0][1].decode("utf-8")
    needed = ["Microsoft.Windows.Common-Controls", 'version="6.0.0.0"', 'level="asInvoker"',
              "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"]
    if windowed:
        needed.append("PerMonitorV2")
    for word in needed:
        assert word in text, f"{exe.name}: the manifest lacks {word}"


def check_icon(exe):
    groups = resources(exe).get(RT_GROUP_ICON, [])
    assert groups, f"{exe.name}: no icon"
    group = groups[0][1]
    count = struct.unpack_from("<H", group, 4)[0]
    sizes = sorted((group[6 + 14 * i] or 256) for i in range(count))
    assert sizes == [16, 24, 32, 48, 64, 256], f"{exe.name}: icon sizes {sizes}"


def main():
    folder = Path(sys.argv[1])
    check_manifest(folder / "korvan2csv.exe", windowed=True)
    check_manifest(folder / "korvan2csv-cli.exe", windowed=False)
    check_icon(folder / "korvan2csv.exe")
    licences = folder / "licenses"
    for name in ["README.txt", "LGPL-3.txt", "GPL-3.txt", "Qt.txt", "libjpeg-turbo.txt",
                 "MinGW-w64-GCC.txt", "MinGW-w64.txt"]:
        assert (licences / name).stat().st_size > 0, f"no licence text {name}"
    notice = (licences / "README.txt").read_text(encoding="utf-8")
    assert "snapshot.debian.org/package/qt6-base/" in notice, "the notice names no Qt source"
    assert "@KORVAN" not in notice, "the notice was not filled in"
    print("manifests, icon sizes and licence texts as they should be")


if __name__ == "__main__":
    main()
