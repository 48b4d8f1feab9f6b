// kwin.cpp -- the real program on a private headless KWin (its virtual output) with its Xwayland
// and a session bus. A person's pointer and keys come through KWin's fake-input protocol (whose
// permission check a test run lifts), one device for each client of it; the screen's pictures
// through its screenshot D-Bus interface. KWin tells no client where another's window is: the
// program's picture is found on the screen, as on mutter.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "harness/compositor.h"

namespace harness {
namespace {

const std::vector<std::string> kSystemPath{"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"};

// Fake input takes evdev key codes: the keys the tests type, by their X keysym names.
const std::map<std::string, int> kKeyCodes{
    {"Escape", 1},   {"Tab", 15},      {"Return", 28}, {"Control_L", 29}, {"a", 30},     {"s", 31},
    {"d", 32},       {"Shift_L", 42},  {"w", 17},      {"Alt_L", 56},     {"space", 57}, {"F11", 87},
};

class KWin : public Compositor {
 public:
  ~KWin() override {
    pointer_.End();
    shots_.End();
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);  // the session: its bus, KWin and its Xwayland
      WaitExit(pid_, 3000);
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
    if (std::string(VESTIGON_FAKE_INPUT_TOOL).empty()) {
      return Fail("no fake-input client: the build found no fake-input.xml (package plasma-wayland-protocols)");
    }
    char dir[] = "/tmp/vestigon_kwin_XXXXXX";
    if (!mkdtemp(dir)) return Fail("cannot make a directory in /tmp");
    dir_ = dir;
    runDir_ = dir_ + "/run";
    if (mkdir(runDir_.c_str(), 0700) != 0) return Fail("cannot make KWin's runtime directory");
    // Debian's binary carries a file capability that a container's bounding set may lack, and then
    // it cannot start; a copy carries none. Its Qt platform plugin wants the name kwin_wayland.
    const std::string binary = dir_ + "/kwin_wayland";
    std::error_code copyError;
    std::filesystem::copy_file("/usr/bin/kwin_wayland", binary, copyError);
    if (copyError) return Fail("cannot copy /usr/bin/kwin_wayland: " + copyError.message());
    // The program KWin starts once it is up tells what it sees: the Xwayland display.
    const std::string child = dir_ + "/started.sh";
    {
      std::ofstream script(child);
      script << "#!/bin/sh\necho \"$DISPLAY\" > \"$XDG_RUNTIME_DIR/x.tmp\" && mv \"$XDG_RUNTIME_DIR/x.tmp\" "
                "\"$XDG_RUNTIME_DIR/x\"\nexec sleep 100000\n";
    }
    if (chmod(child.c_str(), 0755) != 0) return Fail("cannot write " + child);
    waylandDisplay_ = "vestigon-kwin";
    const std::string script =
        "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$XDG_RUNTIME_DIR/bus.tmp\" && mv \"$XDG_RUNTIME_DIR/bus.tmp\" "
        "\"$XDG_RUNTIME_DIR/bus\"; exec \"$0\" --virtual --width " +
        std::to_string(width) + " --height " + std::to_string(height) + " --socket " + waylandDisplay_ +
        " --xwayland \"$1\"";
    std::vector<std::string> env = kSystemPath;
    env.insert(env.end(), {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + runDir_, "XDG_CONFIG_HOME=" + dir_ + "/config",
                           "XDG_STATE_HOME=" + dir_ + "/state", "XDG_CACHE_HOME=" + dir_ + "/cache",
                           "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1"});
    pid_ = Spawn({"dbus-run-session", "--", "sh", "-c", script, binary, child}, env, true, dir_ + "/kwin.log");
    if (pid_ <= 0) return Fail("cannot start KWin");
    const bool up = WaitUntil(
        [&] {
          if (WaitExit(pid_, 0)) return true;
          std::ifstream bus(runDir_ + "/bus");
          std::getline(bus, busAddress_);
          std::ifstream x(runDir_ + "/x");
          std::getline(x, xDisplay_);
          struct stat s{};
          return !busAddress_.empty() && !xDisplay_.empty() && stat((runDir_ + "/" + waylandDisplay_).c_str(), &s) == 0;
        },
        2 * kWaitMs);
    if (!up || WaitExit(pid_, 0)) return Fail("KWin did not come up with its socket and Xwayland:\n" + Log());
    if (!WaitUntil([&] {
          const auto r = Run({"xhost"}, ClientEnvironment({"DISPLAY=" + xDisplay_}), 2000);
          return r && r->first == 0;
        })) {
      return Fail("KWin's Xwayland " + xDisplay_ + " never answered");
    }
    if (!shots_.Start({"/usr/bin/python3", VESTIGON_SCREENSHOT_TOOL}, ClientEnvironment({}))) {
      return Fail("the screenshot tool did not start:\n" + Log());
    }
    if (!WaitUntil([&] { return (background_ = Screenshot({0, 0, width, height})).has_value(); })) {
      return Fail("KWin gave no screenshot:\n" + Log());
    }
    return true;
  }

  const std::string& Failure() const override { return failure_; }
  std::string Log() const override { return ReadText(dir_ + "/kwin.log"); }
  void Kill() const override {
    if (pid_ > 0) kill(-pid_, SIGKILL);
  }
  CompositorKind Kind() const override { return CompositorKind::KWin; }
  const std::string& WaylandDisplay() const override { return waylandDisplay_; }
  const std::string& XDisplay() const override { return xDisplay_; }

  std::vector<std::string> ClientEnvironment(const std::vector<std::string>& add) const override {
    std::vector<std::string> vars{"WAYLAND_DISPLAY=" + waylandDisplay_, "XDG_RUNTIME_DIR=" + runDir_,
                                  "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
    vars.insert(vars.end(), add.begin(), add.end());
    // KWin's Xwayland lets the user's own clients in by their uid: no authority file.
    std::vector<std::string> drop{"DISPLAY",         "WAYLAND_DISPLAY",          "XDG_RUNTIME_DIR", "SWAYSOCK",
                                  "SDL_VIDEODRIVER", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"};
    for (const auto& a : add) drop.push_back(a.substr(0, a.find('=')));
    return Environment(drop, vars);
  }

  std::optional<Image> Screenshot(const Rect& r) const override {
    const std::string path = dir_ + "/shot.ppm";
    if (shots_.Send("shot " + path + " " + std::to_string(width_) + " " + std::to_string(height_)) != "ok") {
      return std::nullopt;
    }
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
    // No shadow on an undecorated box; its dark grey is close to the black desktop.
    return FindChange(*screen, *background_, 8);
  }

  // Every fake-input device is a pointer and a keyboard at once: with the pointer plugged in its
  // device types the keys; without, a device comes for the keys alone and goes after them.
  bool Keys(const std::vector<KeyStep>& steps) override {
    LineTool once;
    LineTool* keys = &pointer_;
    if (!pointer_.Running()) {
      if (!once.Start({VESTIGON_FAKE_INPUT_TOOL}, ClientEnvironment({}))) return false;
      keys = &once;
    }
    for (const KeyStep& step : steps) {
      if (step.kind == KeyStep::Pause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
        continue;
      }
      const auto code = kKeyCodes.find(step.key);
      if (code == kKeyCodes.end()) return false;
      const std::string key = "key " + std::to_string(code->second);
      if (step.kind != KeyStep::Release && keys->Send(key + " 1") != "ok") return false;
      if (step.kind != KeyStep::Press && keys->Send(key + " 0") != "ok") return false;
    }
    return true;
  }

  std::string CannotClose() const override {
    return std::string(VESTIGON_WINDOW_TOOL).empty()
               ? "no window-management client: the build found no plasma-window-management.xml"
               : "";
  }
  bool CloseWindowsOf(pid_t pid) override {
    const auto r = Run({VESTIGON_WINDOW_TOOL, "close", std::to_string(pid)}, ClientEnvironment({}));
    return r && r->first == 0;
  }

  bool PlugPointer() override { return true; }  // the device comes with the first motion
  bool UnplugPointer() override {
    pointer_.End();  // the client goes and its device with it
    return true;
  }
  bool MoveBy(int dx, int dy) override { return Pointer("move " + std::to_string(dx) + " " + std::to_string(dy)); }
  bool MoveTo(int x, int y) override { return Pointer("to " + std::to_string(x) + " " + std::to_string(y)); }
  bool Button(bool down) override { return Pointer(down ? "down" : "up"); }

 private:
  bool Pointer(const std::string& step) {
    if (!pointer_.Running() && !pointer_.Start({VESTIGON_FAKE_INPUT_TOOL}, ClientEnvironment({}))) return false;
    return pointer_.Send(step) == "ok";
  }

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
  std::optional<Image> background_;
  mutable LineTool shots_;
  LineTool pointer_;
};

}  // namespace

std::unique_ptr<Compositor> MakeKWin() { return std::make_unique<KWin>(); }

}  // namespace harness
