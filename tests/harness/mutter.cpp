// mutter.cpp -- the real program on a private headless mutter with its Xwayland, a session bus,
// PipeWire and its session manager. A person's keys and pointer and the screen's pictures come
// through mutter's own remote-desktop and screen-cast interfaces, by one tool that keeps its
// sessions for the whole run (a session ends with the D-Bus connection that made it).
#include "harness/compositor.h"  // before Xlib, whose None and Bool are macros

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "canvas/font.h"

namespace harness {
namespace {

class Mutter : public SessionCompositor {
 public:
  Mutter() : SessionCompositor("mutter", "mutter", 63) {}  // less the faint edge of the window's shadow
  ~Mutter() override { tool_.End(); }  // its sessions, before the session's bus and PipeWire go

  bool Start(int width, int height) override {
    width_ = width;
    height_ = height;
    // Xwayland's sockets go there; mutter refuses a directory others cannot write, as an X
    // server made with a narrow umask may have left it, and mutter 48 one that is missing, as in a
    // fresh root where no X server ran yet. Every system makes it so at boot.
    struct stat unix{};
    if (stat("/tmp/.X11-unix", &unix) != 0 && mkdir("/tmp/.X11-unix", 01777) != 0 && errno != EEXIST) {
      return Fail("/tmp/.X11-unix is missing and cannot be made");
    }
    if (stat("/tmp/.X11-unix", &unix) != 0 ||
        ((unix.st_mode & 01777) != 01777 && chmod("/tmp/.X11-unix", 01777) != 0)) {
      return Fail("/tmp/.X11-unix is not writable by all, and cannot be made so");
    }
    if (!MakeDirectories()) return false;
    waylandDisplay_ = "vestigon-mutter";
    // PipeWire carries the screen-cast frames; its session manager links them to the tool's reader.
    const std::string script =
        kTellBus + "pipewire & for i in $(seq 200); do [ -S \"$XDG_RUNTIME_DIR/pipewire-0\" ] && "
        "break; sleep 0.02; done; wireplumber & exec mutter --wayland --headless --virtual-monitor " +
        std::to_string(width) + "x" + std::to_string(height) + " --wayland-display=" + waylandDisplay_;
    if (!StartSession(script, {}, {"GSETTINGS_BACKEND=memory"})) return false;
    const bool up = WaitUntil([&] {
      if (WaitExit(pid_, 0)) return true;
      const bool bus = ReadBus();
      const std::string log = Log();
      const size_t at = log.find("Using public X11 display ");
      if (at != std::string::npos) {
        std::istringstream(log.substr(at + 25)) >> xDisplay_;
        if (!xDisplay_.empty() && xDisplay_.back() == ',') xDisplay_.pop_back();
      }
      xAuthority_ = FirstMatch(runDir_ + "/.mutter-Xwaylandauth.*");
      return bus && !xDisplay_.empty() && !xAuthority_.empty() && HasSocket();
    });
    if (!up || WaitExit(pid_, 0)) return Fail("mutter did not come up with its socket and Xwayland:\n" + Log());
    // Xwayland answers once it has started: a client with mutter's authority proves it.
    if (!WaitForXwayland()) return false;
    if (!tool_.Start({"/usr/bin/python3", VESTIGON_REMOTE_DESKTOP_TOOL}, ClientEnvironment({}))) {
      return Fail("the remote-desktop tool did not start:\n" + Log());
    }
    // The keyboard device is made at its first key: with none in the seat a native client never
    // gets the keyboard focus.
    if (!Keys({{KeyStep::Tap, "Shift_L"}})) return Fail("the first key did not reach mutter");
    if (!WaitForBackground()) return Fail("no screen-cast frame came:\n" + Log());
    return true;
  }

  CompositorKind Kind() const override { return CompositorKind::Mutter; }

  std::optional<Image> Screenshot(const Rect& r) const override {
    const std::string path = dir_ + "/shot.ppm";
    if (tool_.Send("shot " + path) != "ok") return std::nullopt;
    return CropShot(path, r);
  }

  bool Keys(const std::vector<KeyStep>& steps) override {
    for (const KeyStep& step : steps) {
      if (step.kind == KeyStep::Pause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
        continue;
      }
      const KeySym sym = XStringToKeysym(step.key.c_str());
      if (sym == NoSymbol) return false;
      const std::string code = std::to_string(sym);
      if (step.kind != KeyStep::Release && tool_.Send("key " + code + " 1") != "ok") return false;
      if (step.kind != KeyStep::Press && tool_.Send("key " + code + " 0") != "ok") return false;
    }
    return true;
  }

  std::string CannotClose() const override {
    return "mutter without a shell offers no client a way to close another's window: no window-management "
           "protocol, and none of its D-Bus interfaces closes windows";
  }
  bool CloseWindowsOf(pid_t) override { return false; }

  bool PlugPointer() override { return plugged_ || (plugged_ = tool_.Send("plug") == "ok"); }
  bool UnplugPointer() override { return !plugged_ || !(plugged_ = tool_.Send("unplug") != "ok"); }
  bool MoveBy(int dx, int dy) override {
    return tool_.Send("move " + std::to_string(dx) + " " + std::to_string(dy)) == "ok";
  }
  bool MoveTo(int x, int y) override { return tool_.Send("to " + std::to_string(x) + " " + std::to_string(y)) == "ok"; }
  bool Button(bool down) override { return tool_.Send(down ? "down" : "up") == "ok"; }

 private:
  mutable LineTool tool_;
  bool plugged_ = true;  // the tool's pointer session, whose device comes at its first motion
};

}  // namespace

std::unique_ptr<Compositor> MakeMutter() { return std::make_unique<Mutter>(); }

}  // namespace harness
