// sway.h -- the real program on a private headless sway run as nobody, with a session bus of its own,
// a virtual pointer, wtype and grim. Every wait is bounded; everything started here is stopped by id.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "harness/compositor.h"
#include "harness/image.h"
#include "harness/process.h"
#include "harness/question_box.h"
#include "harness/screen_match.h"

namespace harness {

// A window as sway shows it; the client area in layout (logical) pixels.
struct View : Rect {
  std::string name;
  int pid = 0;          // the client's process, as the compositor knows it
  std::string appId;    // native Wayland clients
  std::string xClass;   // Xwayland clients: WM_CLASS class part
  bool focused = false;
  bool fullScreen = false;
};

// The question box and the display share the caption; only the display carries the application id
// (its app_id on Wayland, its WM_CLASS class on X).
inline bool IsDisplay(const View& v) { return v.appId == VESTIGON_APP_ID || v.xClass == VESTIGON_APP_ID; }
inline bool IsQuestionBox(const View& v) { return v.name == "Vestigon" && !IsDisplay(v); }

// The windows in swaymsg's get_tree answer; empty when it is no such answer.
std::vector<View> ViewsInTree(const std::string& json);

struct SwayOptions {
  int width = 1024;
  int height = 768;
  int scale = 1;  // whole-number output scale
};

// One headless sway with Xwayland and a session bus, in a directory of its own that is removed afterwards.
class Sway {
 public:
  Sway() = default;
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;
  ~Sway();

  // Checks what sway needs of the machine, starts it and its session bus, and waits for its
  // Wayland socket, its IPC socket and its Xwayland, which then lets root's clients in, and for a
  // first screenshot. False when any of that does not happen; Failure() says which.
  bool Start(const SwayOptions& options);
  const std::string& Failure() const { return failure_; }

  // What the compositor's log shows has gone wrong so far; empty when nothing has.
  std::string Trouble() const;

  // Ends the compositor at once, as a crash would; its Xwayland loses its connection and ends too.
  void Kill() const;

  const SwayOptions& Options() const { return options_; }
  const std::string& WaylandDisplay() const { return waylandDisplay_; }
  const std::string& XDisplay() const { return xDisplay_; }
  std::string Log() const;

  // The current environment, pointed at this compositor and its bus and nowhere else; `add`
  // replaces variables of the same names.
  std::vector<std::string> ClientEnvironment(const std::vector<std::string>& add = {}) const;

  std::optional<std::string> Swaymsg(const std::vector<std::string>& args) const;
  std::vector<View> Views() const;

  // The first view `match` accepts, waiting for it.
  std::optional<View> WaitForView(const std::function<bool(const View&)>& match, int timeoutMs = kWaitMs) const;

  // The first view `match` accepts once it has settled: the same rectangle and the same drawn
  // picture (more than one colour) in two looks `gapMs` apart. A box clicked before that may be
  // still moving to its place or not yet taking input.
  std::optional<View> WaitForSettledView(const std::function<bool(const View&)>& match, int gapMs = 100,
                                         int timeoutMs = kWaitMs) const;

  // The layout rectangle (logical pixels) in output pixels.
  std::optional<Image> Screenshot(const Rect& r) const;

  // wtype with these arguments. Each call is a new virtual keyboard, which clients learn of
  // only after a moment: a lead-in of 300 ms comes first.
  bool Keys(const std::vector<std::string>& args) const;
  bool Key(const std::string& key) const { return Keys({"-k", key}); }

 private:
  bool Fail(const std::string& why);
  bool StartBus();

  SwayOptions options_;
  pid_t pid_ = -1;
  pid_t busPid_ = -1;
  std::string failure_;
  std::string dir_;
  std::string runDir_;
  std::string busAddress_;
  std::string waylandDisplay_;
  std::string swaySocket_;
  std::string xDisplay_;
};

// The placed picture off the compositor's screen.
Shot TakeShot(const Sway& sway, const Placement& p);

// The test pointer client, one device for a whole session: a device that comes and goes
// would take the pointer away from the clients each time.
class Pointer {
 public:
  bool Start(const Sway& sway);

  // Sends one step and waits for the tool's word that the compositor has it.
  bool Send(const std::string& step);

  // Layout pixels, as sway's tree gives them.
  bool MoveTo(int x, int y);
  bool MoveBy(int dx, int dy) { return Send("move " + std::to_string(dx) + " " + std::to_string(dy)); }
  // A click where the pointer has come to rest after a real motion: a window that appeared
  // under a pointer that has not moved since ignores the click.
  bool ClickAt(int x, int y) { return MoveTo(x + 1, y) && MoveTo(x, y) && Send("down") && Send("sleep 50") && Send("up"); }

 private:
  LineTool tool_;
  int layoutWidth_ = 0;
  int layoutHeight_ = 0;
};

// A keyboard in the seat for the whole session. With no keyboard at all a native Wayland client
// never gets the keyboard focus, and each wtype call's keyboard leaves again when it ends.
class KeyboardPresence {
 public:
  KeyboardPresence() = default;
  KeyboardPresence(const KeyboardPresence&) = delete;
  KeyboardPresence& operator=(const KeyboardPresence&) = delete;
  ~KeyboardPresence() { harness::Stop(pid_, SIGKILL, 1000); }
  bool Start(const Sway& sway);

 private:
  pid_t pid_ = -1;
};

// The program on a fresh compositor, its question answered by a click.
struct ProgramSession {
  Sway sway;
  Pointer pointer;
  KeyboardPresence keyboard;
  ProgramRun program;
  View display;

  // The compositor with its pointer and keyboard, and the program (`path`) on it through
  // `session`, with `add` in its environment.
  void Start(Session session, int outputScale, const std::vector<std::string>& add = {},
             const std::string& path = VESTIGON_PROGRAM);

  // The question box once it has settled and its picture shows three buttons: where the button for
  // `reply` is, in layout pixels.
  void FindButton(Reply reply, std::pair<int, int>& point);

  // Waits for the focused display, full screen or not.
  void WaitForDisplay(bool fullScreen);

  // Answers the question by a click on Yes (full screen) or No, then waits for the display.
  void Answer(bool fullScreen);
};

}  // namespace harness
