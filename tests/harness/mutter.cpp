// mutter.cpp -- the real program on a private headless mutter with its Xwayland, a session bus,
// PipeWire and its session manager. A person's keys and pointer and the screen's pictures come
// through mutter's own remote-desktop and screen-cast interfaces, by one tool that keeps its
// sessions for the whole run (a session ends with the D-Bus connection that made it).
#include "harness/compositor.h"  // before Xlib, whose None and Bool are macros

#include <X11/Xlib.h>
#include <fcntl.h>
#include <glob.h>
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

const std::vector<std::string> kSystemPath{"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"};

std::string FirstMatch(const std::string& pattern) {
  glob_t found{};
  std::string first;
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) first = found.gl_pathv[0];
  globfree(&found);
  return first;
}

class Mutter : public Compositor {
 public:
  ~Mutter() override {
    tool_.End();
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);  // the session: its bus, PipeWire, mutter and its Xwayland
      WaitExit(pid_, 3000);
      // The session's first process may end before the others do: whatever is left of its group.
      WaitUntil([&] { return kill(-pid_, 0) != 0; }, 2000);
      kill(-pid_, SIGKILL);
    }
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }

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
    char dir[] = "/tmp/vestigon_mutter_XXXXXX";
    if (!mkdtemp(dir)) return Fail("cannot make a directory in /tmp");
    dir_ = dir;
    runDir_ = dir_ + "/run";
    if (mkdir(runDir_.c_str(), 0700) != 0) return Fail("cannot make mutter's runtime directory");
    waylandDisplay_ = "vestigon-mutter";
    // PipeWire carries the screen-cast frames; its session manager links them to the tool's reader.
    const std::string script =
        "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$XDG_RUNTIME_DIR/bus.tmp\" && mv \"$XDG_RUNTIME_DIR/bus.tmp\" "
        "\"$XDG_RUNTIME_DIR/bus\"; pipewire & for i in $(seq 200); do [ -S \"$XDG_RUNTIME_DIR/pipewire-0\" ] && "
        "break; sleep 0.02; done; wireplumber & exec mutter --wayland --headless --virtual-monitor " +
        std::to_string(width) + "x" + std::to_string(height) + " --wayland-display=" + waylandDisplay_;
    std::vector<std::string> env = kSystemPath;
    env.insert(env.end(), {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + runDir_, "XDG_CONFIG_HOME=" + dir_ + "/config",
                           "XDG_STATE_HOME=" + dir_ + "/state", "GSETTINGS_BACKEND=memory"});
    pid_ = Spawn({"dbus-run-session", "--", "sh", "-c", script}, env, true, dir_ + "/mutter.log");
    if (pid_ <= 0) return Fail("cannot start mutter");
    const bool up = WaitUntil([&] {
      if (WaitExit(pid_, 0)) return true;
      std::ifstream bus(runDir_ + "/bus");
      std::getline(bus, busAddress_);
      const std::string log = Log();
      const size_t at = log.find("Using public X11 display ");
      if (at != std::string::npos) {
        std::istringstream(log.substr(at + 25)) >> xDisplay_;
        if (!xDisplay_.empty() && xDisplay_.back() == ',') xDisplay_.pop_back();
      }
      xAuthority_ = FirstMatch(runDir_ + "/.mutter-Xwaylandauth.*");
      struct stat s{};
      return !busAddress_.empty() && !xDisplay_.empty() && !xAuthority_.empty() &&
             stat((runDir_ + "/" + waylandDisplay_).c_str(), &s) == 0;
    });
    if (!up || WaitExit(pid_, 0)) return Fail("mutter did not come up with its socket and Xwayland:\n" + Log());
    // Xwayland answers once it has started: a client with mutter's authority proves it.
    if (!WaitUntil([&] {
          const auto r = Run({"xhost"}, ClientEnvironment({"DISPLAY=" + xDisplay_}), 2000);
          return r && r->first == 0;
        })) {
      return Fail("mutter's Xwayland " + xDisplay_ + " never answered");
    }
    if (!tool_.Start({"/usr/bin/python3", VESTIGON_REMOTE_DESKTOP_TOOL}, ClientEnvironment({}))) {
      return Fail("the remote-desktop tool did not start:\n" + Log());
    }
    // The keyboard device is made at its first key: with none in the seat a native client never
    // gets the keyboard focus.
    if (!Keys({{KeyStep::Tap, "Shift_L"}})) return Fail("the first key did not reach mutter");
    if (!WaitUntil([&] { return (background_ = Screenshot({0, 0, width, height})).has_value(); })) {
      return Fail("no screen-cast frame came:\n" + Log());
    }
    return true;
  }

  const std::string& Failure() const override { return failure_; }
  std::string Log() const override { return ReadText(dir_ + "/mutter.log"); }

  void Kill() const override {
    if (pid_ > 0) kill(-pid_, SIGKILL);
  }

  CompositorKind Kind() const override { return CompositorKind::Mutter; }
  const std::string& WaylandDisplay() const override { return waylandDisplay_; }
  const std::string& XDisplay() const override { return xDisplay_; }

  std::vector<std::string> ClientEnvironment(const std::vector<std::string>& add) const override {
    std::vector<std::string> vars{"WAYLAND_DISPLAY=" + waylandDisplay_, "XDG_RUNTIME_DIR=" + runDir_,
                                  "DBUS_SESSION_BUS_ADDRESS=" + busAddress_, "XAUTHORITY=" + xAuthority_};
    vars.insert(vars.end(), add.begin(), add.end());
    std::vector<std::string> drop{"DISPLAY",         "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SWAYSOCK",
                                  "SDL_VIDEODRIVER", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"};
    for (const auto& a : add) drop.push_back(a.substr(0, a.find('=')));
    return Environment(drop, vars);
  }

  std::optional<Image> Screenshot(const Rect& r) const override {
    const std::string path = dir_ + "/shot.ppm";
    if (tool_.Send("shot " + path) != "ok") return std::nullopt;
    const auto whole = ReadPpmImage(path);
    if (!whole) return std::nullopt;
    Image part = Crop(*whole, r);
    if (part.pixels.empty()) return std::nullopt;
    return part;
  }

  std::optional<Placement> FindPicture() const override {
    const auto screen = Screenshot({0, 0, width_, height_});
    return screen ? FindPictureOn(*screen) : std::nullopt;
  }

  std::optional<Rect> FindQuestionBox() const override {
    const auto screen = Screenshot({0, 0, width_, height_});
    if (!screen || !background_) return std::nullopt;
    return FindChange(*screen, *background_, 63);  // less the faint edge of the window's shadow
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
  bool Fail(const std::string& why) {
    failure_ = why;
    return false;
  }

  pid_t pid_ = -1;
  std::string failure_;
  std::string dir_;
  std::string runDir_;
  std::string busAddress_;
  std::string waylandDisplay_;
  std::string xDisplay_;
  std::string xAuthority_;
  std::optional<Image> background_;
  mutable LineTool tool_;
  bool plugged_ = true;  // the tool's pointer session, whose device comes at its first motion
};

}  // namespace

std::unique_ptr<Compositor> MakeMutter() { return std::make_unique<Mutter>(); }

}  // namespace harness
