#!/usr/bin/python3
"""The screen's pictures for tests, through a compositor's screenshot D-Bus interface
(org.kde.KWin.ScreenShot2, whose permission check a test run lifts).

One step a line on standard input, each answered "ok" or "error WHY" on standard output:
  shot PATH W H    the screen from its corner, W x H, without the pointer, as a binary PPM
Everything ends with standard input.
"""
import os
import sys
import threading

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

# QImage formats the compositor may answer with, all 32 bits a pixel in the machine's order
# (blue, green, red, then alpha or padding on a little-endian machine).
FORMATS_32 = {4, 5, 6}  # RGB32, ARGB32, ARGB32_Premultiplied


def shot(bus, path, width, height):
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    handle = fds.append(write_end)
    os.close(write_end)
    options = {"include-cursor": GLib.Variant("b", False), "native-resolution": GLib.Variant("b", True)}
    # The pixels come on the pipe, read as they come: the answer may wait for them to be written.
    data = bytearray()

    def read_all():
        with os.fdopen(read_end, "rb") as pipe:
            while True:
                chunk = pipe.read(1 << 20)
                if not chunk:
                    break
                data.extend(chunk)

    reader = threading.Thread(target=read_all)
    reader.start()
    try:
        answer, _ = bus.call_with_unix_fd_list_sync(
            "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureArea",
            GLib.Variant("(iiuua{sv}h)", (0, 0, width, height, options, handle)), GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE,
            5000, fds, None)
    except GLib.Error as e:
        answer = None
        failure = "error " + e.message.replace("\n", " ")
    # Our copy of the writing end closed: the pipe ends when the compositor's does.
    fds = None
    reader.join(5)
    if answer is None or reader.is_alive():
        return failure if answer is None else "error the picture never ended"
    results = answer.unpack()[0]
    width, height, stride, fmt = (results.get(k) for k in ("width", "height", "stride", "format"))
    if fmt not in FORMATS_32 or not width or not height or len(data) < stride * height:
        return "error an image of format %s, %sx%s, %d bytes" % (fmt, width, height, len(data))
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        out = y * width * 3
        rgb[out:out + width * 3:3] = row[2::4]
        rgb[out + 1:out + width * 3:3] = row[1::4]
        rgb[out + 2:out + width * 3:3] = row[0::4]
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        f.write(rgb)
    os.replace(tmp, path)
    return "ok"


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    print("ok", flush=True)
    for line in sys.stdin:
        words = line.split()
        if len(words) == 4 and words[0] == "shot" and words[2].isdigit() and words[3].isdigit():
            print(shot(bus, words[1], int(words[2]), int(words[3])), flush=True)
        elif words:
            print("error no such step", flush=True)


if __name__ == "__main__":
    main()
