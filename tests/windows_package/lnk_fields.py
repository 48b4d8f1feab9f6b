#!/usr/bin/env python3
"""lnk_fields.py -- prints what a Windows shortcut (.lnk) points at, one NAME=value a line:
target, workdir, icon, iconindex. Reads the Shell Link format as written by IShellLink."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH = 0x1, 0x2, 0x4, 0x8
HAS_WORKING_DIR, HAS_ARGUMENTS, HAS_ICON_LOCATION, IS_UNICODE = 0x10, 0x20, 0x40, 0x80


def fields(data):
    size, flags = struct.unpack_from("<I16xI", data, 0)
    if size != 0x4C:
        raise ValueError("not a shell link")
    (icon_index,) = struct.unpack_from("<i", data, 0x38)
    pos = size
    if flags & HAS_ID_LIST:
        (id_list_size,) = struct.unpack_from("<H", data, pos)
        pos += 2 + id_list_size
    target = ""
    if flags & HAS_LINK_INFO:
        info_size, _, info_flags, _, base_offset = struct.unpack_from("<5I", data, pos)
        if info_flags & 1:  # VolumeIDAndLocalBasePath
            end = data.index(b"\0", pos + base_offset)
            target = data[pos + base_offset:end].decode("latin-1")  # the ANSI code page; our paths are ASCII
        pos += info_size
    # The string data follows in this order, each present only with its flag.
    strings = {}
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative"), (HAS_WORKING_DIR, "workdir"),
                       (HAS_ARGUMENTS, "arguments"), (HAS_ICON_LOCATION, "icon")):
        if flags & flag:
            (count,) = struct.unpack_from("<H", data, pos)
            pos += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[pos:pos + count * width]
            strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")  # Wine counts the terminator
            pos += count * width
    return {"target": target, "workdir": strings.get("workdir", ""), "icon": strings.get("icon", ""),
            "iconindex": icon_index}


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        for key, value in fields(f.read()).items():
            print(f"{key}={value}")
