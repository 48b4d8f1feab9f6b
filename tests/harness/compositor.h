// compositor.h -- the real program on a headless compositor, whichever it is: its screen, a
// person's keys and pointer, and where the program's picture is. Each compositor answers these in
// its own way (sway by its IPC and grim, mutter by its remote-desktop and screen-cast interfaces);
// the tests are written once against this. Every wait is bounded; everything started is stopped by id.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "harness/image.h"
#include "harness/process.h"
#include "harness/question_box.h"
#include "harness/screen_match.h"

namespace harness {

enum class Session { Xwayland, Wayland };

inline const char* NameOf(Session s) { return s == Session::Xwayland ? "Xwayland" : "Wayland"; }
inline void PrintTo(Session s, std::ostream* out) { *out << NameOf(s); }

enum class CompositorKind { Sway, Mutter, KWin };

inline const char* NameOf(CompositorKind k) {
  return k == CompositorKind::Sway ? "Sway" : k == CompositorKind::Mutter ? "Mutter" : "KWin";
}
inline void PrintTo(CompositorKind k, std::ostream* out) { *out << NameOf(k); }

// One step of typing: a key (by its X keysym name) pressed, let go, or both, or a pause.
struct KeyStep {
  enum Kind { Press, Release, Tap, Pause } kind;
  std::string key;
  int ms = 0;
};

class Compositor {
 public:
  virtual ~Compositor() = default;

  // Starts the compositor headless with one output of this size, its session bus and Xwayland;
  // false when that does not happen, Failure() says why.
  virtual bool Start(int width, int height) = 0;
  virtual const std::string& Failure() const = 0;
  virtual std::string Log() const = 0;
  // Ends the compositor at once, as a crash would.
  virtual void Kill() const = 0;

  virtual CompositorKind Kind() const = 0;
  virtual const std::string& WaylandDisplay() const = 0;
  virtual const std::string& XDisplay() const = 0;
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The current environment, pointed at this compositor and its bus and nowhere else.
  virtual std::vector<std::string> ClientEnvironment(const std::vector<std::string>& add = {}) const = 0;

  // The rectangle of the screen, in layout pixels, without the system pointer.
  virtual std::optional<Image> Screenshot(const Rect& r) const = 0;

  // Where the program's picture is now, when its display is shown.
  virtual std::optional<Placement> FindPicture() const = 0;

  // The question box's rectangle while one is shown.
  virtual std::optional<Rect> FindQuestionBox() const = 0;

  // The keys typed in order; true once the compositor has them all.
  virtual bool Keys(const std::vector<KeyStep>& steps) = 0;
  bool Key(const std::string& key) { return Keys({{KeyStep::Tap, key}}); }

  // The pointer: the seat gets one at Plug (or, where the compositor makes the device lazily, at
  // its first motion after that) and loses it at Unplug. Motion in layout pixels.
  virtual bool PlugPointer() = 0;
  virtual bool UnplugPointer() = 0;
  virtual bool MoveBy(int dx, int dy) = 0;
  virtual bool MoveTo(int x, int y) = 0;
  virtual bool Button(bool down) = 0;
  // A click where the pointer has come to rest after a real motion: a window that appeared
  // under a pointer that has not moved since ignores the click.
  bool ClickAt(int x, int y) { return MoveTo(x + 1, y) && MoveTo(x, y) && Button(true) && Button(false); }

  // Why this compositor lets no test close another program's window as its close box does;
  // empty when CloseWindowsOf can.
  virtual std::string CannotClose() const = 0;
  // Asks each window of the process to close; true once the compositor has been asked.
  virtual bool CloseWindowsOf(pid_t pid) = 0;

 protected:
  int width_ = 0;
  int height_ = 0;
};

// A compositor started in a session of its own: a directory for its files with its runtime dir
// inside, and dbus-run-session's process group holding the bus, the compositor and its Xwayland.
// What mutter and KWin do alike; each says how it starts and how its input and pictures come.
class SessionCompositor : public Compositor {
 public:
  ~SessionCompositor() override;

  const std::string& Failure() const override { return failure_; }
  std::string Log() const override { return ReadText(dir_ + "/" + name_ + ".log"); }
  void Kill() const override {
    if (pid_ > 0) kill(-pid_, SIGKILL);
  }
  const std::string& WaylandDisplay() const override { return waylandDisplay_; }
  const std::string& XDisplay() const override { return xDisplay_; }
  std::vector<std::string> ClientEnvironment(const std::vector<std::string>& add = {}) const override;

  std::optional<Placement> FindPicture() const override;
  std::optional<Rect> FindQuestionBox() const override;

 protected:
  // `name` names the directory and the log, `title` the messages; `least` is how far the question
  // box's pixels stand from the empty desktop (FindChange).
  SessionCompositor(std::string name, std::string title, int least)
      : name_(std::move(name)), title_(std::move(title)), least_(least) {}

  bool Fail(const std::string& why) {
    failure_ = why;
    return false;
  }
  // The session's directory and runtime dir, made fresh.
  bool MakeDirectories();
  // Starts `sh -c script args...` in a session bus, with the system PATH, the directories and
  // `env`. The script should begin with kTellBus.
  bool StartSession(const std::string& script, const std::vector<std::string>& args,
                    const std::vector<std::string>& env);
  // The bus address the session's script wrote; false until it has.
  bool ReadBus();
  bool HasSocket() const;
  // Until a client gets an answer from Xwayland.
  bool WaitForXwayland();
  // Until a whole screenshot comes: the empty desktop, kept.
  bool WaitForBackground();
  // The whole screen the tool wrote to `path`, cut to `r`.
  std::optional<Image> CropShot(const std::string& path, const Rect& r) const;

  // The start of a session's script: the bus address told through a file in the runtime dir.
  static const std::string kTellBus;

  pid_t pid_ = -1;
  std::string name_;
  std::string title_;
  int least_;
  std::string failure_;
  std::string dir_;
  std::string runDir_;
  std::string busAddress_;
  std::string waylandDisplay_;
  std::string xDisplay_;
  std::string xAuthority_;  // none where Xwayland lets the user's own clients in by their uid
  std::optional<Image> background_;
};

// The first path that matches the glob pattern; empty when none does.
std::string FirstMatch(const std::string& pattern);
// The system's own PATH, for what a test starts with no environment of its own.
extern const std::vector<std::string> kSystemPath;

std::unique_ptr<Compositor> MakeCompositor(CompositorKind kind);

// What the Wayland seat offers a client now ("pointer", "keyboard", both or neither), read by a
// client of its own; nothing when it cannot connect.
struct SeatCapabilities {
  bool pointer = false;
  bool keyboard = false;
};
std::optional<SeatCapabilities> ReadSeat(const Compositor& compositor);

// A helper process that takes one step a line on its standard input and answers each with one
// line ("ok" or "error WHY"); it ends with its input. Its first line says it is ready.
class LineTool {
 public:
  LineTool() = default;
  LineTool(const LineTool&) = delete;
  LineTool& operator=(const LineTool&) = delete;
  ~LineTool() { End(); }

  // With `readyLine`, the tool says "ok" once it is ready, and Start waits for it.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool readyLine = true);
  void End();
  bool Running() const { return pid_ > 0; }
  // The step's answer; "ok" when it is done.
  std::string Send(const std::string& step);

 private:
  std::string ReadAnswer();

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
};

// Binary PPM (P6, maxval 255), as the tools write it.
std::optional<Image> ReadPpmImage(const std::string& path);
// The rectangle of the image; empty when it is not all inside.
Image Crop(const Image& image, const Rect& r);

// For compositors that tell no client where another's window is: the program's picture found on a
// screenshot by its status line's first white ink and whole blocks.
std::optional<Placement> FindPictureOn(const Image& screen);
// What differs from the empty desktop by more than `least` in some channel: above a shadow's
// faint edge where the compositor draws one.
std::optional<Rect> FindChange(const Image& screen, const Image& background, int least);

// The placed picture off the compositor's screen.
Shot TakeShot(const Compositor& compositor, const Placement& p);

// The program on a fresh compositor of `kind`, through `session`.
struct DeskSession {
  std::unique_ptr<Compositor> desk;
  ProgramRun program;
  Placement place;

  // The compositor (with a pointer in its seat when `pointerFirst`) and the program on it.
  void Start(CompositorKind kind, Session session, bool pointerFirst, const std::vector<std::string>& add = {});

  // A click on Yes or No; where the seat has no pointer yet, Yes by the Return key (the default).
  void Answer(bool fullScreen);

  // Waits for the program's picture; full screen, it covers the output at the largest whole factor.
  void WaitForPicture(bool fullScreen);
};

}  // namespace harness
