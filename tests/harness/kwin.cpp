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
#include <thread>

#include "harness/compositor.h"

namespace harness {
namespace {

// Fake input takes evdev key codes: the keys the tests type, by their X keysym names.
const std::map<std::string, int> kKeyCodes{
    {"Escape", 1},   {"Tab", 15},      {"Return", 28}, {"Control_L", 29}, {"a", 30},     {"s", 31},
    {"d", 32},       {"Shift_L", 42},  {"w", 17},      {"Alt_L", 56},     {"space", 57}, {"F11", 87},
};

class KWin : public SessionCompositor {
 public:
  // No shadow on an undecorated box; its dark grey is close to the black desktop.
  KWin() : SessionCompositor("kwin", "KWin", 8) {}
  ~KWin() override {
    pointer_.End();
    shots_.End();
  }

  bool Start(int width, int height) override {
    width_ = width;
    height_ = height;
    if (std::string(VESTIGON_FAKE_INPUT_TOOL).empty()) {
      return Fail("no fake-input client: the build found no fake-input.xml (package plasma-wayland-protocols)");
    }
    if (!MakeDirectories()) return false;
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
    waylandDisplay_ = "vestigon-kwin";  // its Xwayland lets the user's own clients in by their uid: no authority file
    const std::string script = kTellBus + "exec \"$0\" --virtual --width " + std::to_string(width) + " --height " +
                               std::to_string(height) + " --socket " + waylandDisplay_ + " --xwayland \"$1\"";
    if (!StartSession(script, {binary, child},
                      {"XDG_CACHE_HOME=" + dir_ + "/cache", "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1",
                       "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1"})) {
      return false;
    }
    const bool up = WaitUntil(
        [&] {
          if (WaitExit(pid_, 0)) return true;
          const bool bus = ReadBus();
          std::ifstream x(runDir_ + "/x");
          std::getline(x, xDisplay_);
          return bus && !xDisplay_.empty() && HasSocket();
        },
        2 * kWaitMs);
    if (!up || WaitExit(pid_, 0)) return Fail("KWin did not come up with its socket and Xwayland:\n" + Log());
    if (!WaitForXwayland()) return false;
    if (!shots_.Start({"/usr/bin/python3", VESTIGON_SCREENSHOT_TOOL}, ClientEnvironment({}))) {
      return Fail("the screenshot tool did not start:\n" + Log());
    }
    if (!WaitForBackground()) return Fail("KWin gave no screenshot:\n" + Log());
    return true;
  }

  CompositorKind Kind() const override { return CompositorKind::KWin; }

  std::optional<Image> Screenshot(const Rect& r) const override {
    const std::string path = dir_ + "/shot.ppm";
    if (shots_.Send("shot " + path + " " + std::to_string(width_) + " " + std::to_string(height_)) != "ok") {
      return std::nullopt;
    }
    return CropShot(path, r);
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

  mutable LineTool shots_;
  LineTool pointer_;
};

}  // namespace

std::unique_ptr<Compositor> MakeKWin() { return std::make_unique<KWin>(); }

}  // namespace harness
