#!/usr/bin/python3
"""A person's pointer, keys and screen for tests, through a compositor's remote-desktop and
screen-cast D-Bus interfaces (org.gnome.Mutter.RemoteDesktop and .ScreenCast).

One step a line on standard input, each answered "ok ..." or "error WHY" on standard output:
  move DX DY        relative motion in layout pixels
  to X Y            absolute, in layout pixels of the monitor
  down | up         the left button
  key KEYSYM DOWN   a key by its keysym (hexadecimal or decimal), 1 down, 0 up
  shot PATH         the newest frame of the monitor written as a binary PPM (the pointer left out)
  unplug            the pointer's session ended: the seat loses that pointer
  plug              a new pointer session: the pointer comes back at its first motion
The pointer and the keys are in sessions of their own, so the pointer can go and come back while
the keys and the pictures stay. Everything ends with standard input.
"""
import os
import sys

import gi

gi.require_version("Gst", "1.0")
gi.require_version("GstApp", "1.0")
from gi.repository import Gio, GLib, Gst  # noqa: E402

RD_NAME = "org.gnome.Mutter.RemoteDesktop"
SC_NAME = "org.gnome.Mutter.ScreenCast"
BUTTON_LEFT = 0x110  # BTN_LEFT of linux/input-event-codes.h


class Session:
    """A remote-desktop session with a screen-cast stream of the monitor: absolute motion is
    given in the stream's pixels, and the stream is the picture."""

    def __init__(self, bus, monitor, on_node=None):
        self.bus = bus
        self.rd = self.call(RD_NAME, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                            "CreateSession", None, "(o)")[0]
        sid = self.call(RD_NAME, self.rd, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", ("org.gnome.Mutter.RemoteDesktop.Session", "SessionId")), "(v)")[0]
        opts = {"remote-desktop-session-id": GLib.Variant("s", sid)}
        sc = self.call(SC_NAME, "/org/gnome/Mutter/ScreenCast", "org.gnome.Mutter.ScreenCast", "CreateSession",
                       GLib.Variant("(a{sv})", (opts,)), "(o)")[0]
        # Cursor mode 0: the pointer is not drawn into the picture.
        self.stream = self.call(SC_NAME, sc, "org.gnome.Mutter.ScreenCast.Session", "RecordMonitor",
                                GLib.Variant("(sa{sv})", (monitor, {"cursor-mode": GLib.Variant("u", 0)})),
                                "(o)")[0]
        if on_node:
            bus.signal_subscribe(SC_NAME, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded",
                                 self.stream, None, Gio.DBusSignalFlags.NONE,
                                 lambda *a: on_node(a[5].unpack()[0]))
        self.call(RD_NAME, self.rd, "org.gnome.Mutter.RemoteDesktop.Session", "Start", None, None)

    def call(self, name, path, iface, method, args, reply):
        answer = self.bus.call_sync(name, path, iface, method, args,
                                    GLib.VariantType(reply) if reply else None,
                                    Gio.DBusCallFlags.NONE, 5000, None)
        return answer.unpack() if reply else None

    def notify(self, method, signature, *values):
        self.call(RD_NAME, self.rd, "org.gnome.Mutter.RemoteDesktop.Session", method,
                  GLib.Variant(signature, values), None)

    def stop(self):
        self.call(RD_NAME, self.rd, "org.gnome.Mutter.RemoteDesktop.Session", "Stop", None, None)


class Tool:
    def __init__(self, monitor):
        self.monitor = monitor
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.frame = None  # (width, height, stride, bytes) of the newest picture
        self.pipeline = None
        self.keys = Session(self.bus, monitor, self.watch)
        self.pointer = Session(self.bus, monitor)

    def watch(self, node):
        Gst.init(None)
        self.pipeline = Gst.parse_launch(
            "pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB "
            "! appsink name=sink emit-signals=true max-buffers=1 drop=true sync=false" % node)
        self.pipeline.get_by_name("sink").connect("new-sample", self.on_sample)
        self.pipeline.set_state(Gst.State.PLAYING)

    def on_sample(self, sink):
        sample = sink.emit("pull-sample")
        caps = sample.get_caps().get_structure(0)
        buf = sample.get_buffer()
        ok, info = buf.map(Gst.MapFlags.READ)
        if ok:
            width, height = caps.get_value("width"), caps.get_value("height")
            self.frame = (width, height, len(info.data) // height, bytes(info.data))
            buf.unmap(info)
        return Gst.FlowReturn.OK

    def step(self, words):
        op = words[0]
        if op == "move" and len(words) == 3:
            self.pointer.notify("NotifyPointerMotionRelative", "(dd)", float(words[1]), float(words[2]))
        elif op == "to" and len(words) == 3:
            self.pointer.notify("NotifyPointerMotionAbsolute", "(sdd)", self.pointer.stream, float(words[1]),
                                float(words[2]))
        elif op in ("down", "up") and len(words) == 1:
            self.pointer.notify("NotifyPointerButton", "(ib)", BUTTON_LEFT, op == "down")
        elif op == "key" and len(words) == 3:
            self.keys.notify("NotifyKeyboardKeysym", "(ub)", int(words[1], 0), words[2] == "1")
        elif op == "shot" and len(words) == 2:
            if not self.frame:
                return "error no picture yet"
            width, height, stride, data = self.frame
            with open(words[1] + ".part", "wb") as out:
                out.write(b"P6\n%d %d\n255\n" % (width, height))
                for row in range(height):
                    out.write(data[row * stride:row * stride + width * 3])
            os.rename(words[1] + ".part", words[1])
        elif op == "unplug" and len(words) == 1:
            self.pointer.stop()
        elif op == "plug" and len(words) == 1:
            self.pointer = Session(self.bus, self.monitor)
        else:
            return "error unknown step"
        # A round trip: what was sent before it has reached the compositor.
        self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                           None, None, Gio.DBusCallFlags.NONE, 5000, None)
        return "ok"

    def on_line(self, channel, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        words = line.split()
        if words:
            try:
                answer = self.step(words)
            except (GLib.Error, ValueError) as e:
                answer = "error " + str(e).replace("\n", " ")
            print(answer, flush=True)
        return True


if __name__ == "__main__":
    monitor = sys.argv[1] if len(sys.argv) > 1 else "Meta-0"
    loop = GLib.MainLoop()
    try:
        tool = Tool(monitor)
    except GLib.Error as e:
        print("error " + str(e), flush=True)
        sys.exit(1)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, tool.on_line)
    print("ok started", flush=True)
    loop.run()
