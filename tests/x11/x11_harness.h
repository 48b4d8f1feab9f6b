// x11_harness.h -- real-window tests: a private Xvfb, the real program, xdotool and Xlib.
// Every wait is bounded; everything started here is stopped by process id.
// Include it after gtest: Xlib defines None and Bool as macros.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace x11 {

using Clock = std::chrono::steady_clock;
inline constexpr int kWaitMs = 5000;  // the longest any single wait may take

// Polls `done` every 10 ms until it holds or `timeoutMs` passes.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Starts `argv` with `env`; own process group when `group`, output to `outPath` when given;
// with descriptors 0, 1 and 2 closed when `closeStreams`.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool group,
                   const std::string& outPath = "", bool closeStreams = false) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (closeStreams) {
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
  } else if (!outPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (group) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The current environment without `drop`, plus `add`.
inline std::vector<std::string> Environment(const std::vector<std::string>& drop,
                                            const std::vector<std::string>& add) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool dropped = false;
    for (const auto& name : drop) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped) env.push_back(entry);
  }
  env.insert(env.end(), add.begin(), add.end());
  return env;
}

// Waits for `pid` to end; its exit code, or -1 (killed by a signal) / nothing (timed out).
inline std::optional<int> WaitExit(pid_t pid, int timeoutMs) {
  int status = 0;
  std::optional<int> code;
  WaitUntil(
      [&] {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r != 0;
      },
      timeoutMs);
  return code;
}

// The processes whose parent is `pid` now.
inline std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  DIR* dir = opendir("/proc");
  if (!dir) return children;
  while (const dirent* entry = readdir(dir)) {
    const pid_t child = static_cast<pid_t>(std::atoi(entry->d_name));
    if (child <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');  // the command name may hold spaces and parentheses
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == pid) children.push_back(child);
  }
  closedir(dir);
  return children;
}

// Processes orphaned below this one (a program's helpers once it has ended) become its
// children, so they can be waited for and reaped: this machine's init reaps nothing.
inline bool BecomeSubreaper() { return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }

// Waits for `pid` to end and reaps it when it is a child by now; false if it still runs.
inline bool WaitGone(pid_t pid, int timeoutMs) {
  return WaitUntil(
      [&] {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        return kill(pid, 0) != 0 && errno == ESRCH;
      },
      timeoutMs);
}

struct TopWindow {
  Window id = 0;
  std::string name;      // WM_NAME
  std::string resClass;  // WM_CLASS class part; empty when unset
  int x = 0, y = 0, width = 0, height = 0;
  bool mapped = false;
};

// One Xvfb screen of its own, with an Xlib connection for looking and poking.
class XServer {
 public:
  XServer() = default;
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      if (!WaitExit(pid_, 2000)) {
        kill(pid_, SIGKILL);
        WaitExit(pid_, 2000);
      }
    }
  }

  // Xvfb picks a free display number itself and writes it to a pipe (-displayfd);
  // `extra` are more of its arguments.
  bool Start(int width, int height, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv{"Xvfb", "-screen", "0",
                                  std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return StartCommand(argv);
  }

  // Any X server that takes -displayfd: `argv` without it.
  bool StartCommand(std::vector<std::string> argv, int timeoutMs = kWaitMs) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to the server
    argv.push_back("-displayfd");
    argv.push_back(std::to_string(fds[1]));
    pid_ = Spawn(argv, Environment({}, {}), false, "/dev/null");
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0 && number.find('\n') == std::string::npos && Clock::now() < end) {
      if (poll(&p, 1, 100) <= 0) continue;
      char c[16];
      const ssize_t n = read(fds[0], c, sizeof c);
      if (n <= 0) break;
      number.append(c, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) return false;
    name_ = ":" + number.substr(0, number.find('\n'));
    display_ = XOpenDisplay(name_.c_str());
    if (!display_) return false;
    // Windows come and go while we look at them; a vanished one is not a failure.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return true;
  }

  // Ends the server with `sig` as it runs (a crash, a logout), after closing this side's connection.
  bool Stop(int sig) {
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    if (pid_ <= 0 || kill(pid_, sig) != 0) return false;
    const bool ended = WaitExit(pid_, kWaitMs).has_value();
    if (ended) pid_ = -1;
    return ended;
  }

  const std::string& Name() const { return name_; }
  Display* Connection() const { return display_; }
  Window Root() const { return DefaultRootWindow(display_); }

  std::vector<TopWindow> TopWindows() const {
    std::vector<TopWindow> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XSync(display_, False);
    if (!XQueryTree(display_, Root(), &root, &parent, &children, &count)) return found;
    for (unsigned int i = 0; i < count; ++i) {
      TopWindow w;
      w.id = children[i];
      XWindowAttributes a{};
      if (!XGetWindowAttributes(display_, w.id, &a)) continue;
      w.x = a.x;
      w.y = a.y;
      w.width = a.width;
      w.height = a.height;
      w.mapped = a.map_state == IsViewable;
      w.name = WindowName(w.id);
      XClassHint hint{};
      if (XGetClassHint(display_, w.id, &hint)) {
        if (hint.res_class) w.resClass = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
      }
      found.push_back(w);
    }
    if (children) XFree(children);
    return found;
  }

  // Whether a mapped top-level window that `match` accepts is up now.
  bool Shown(const std::function<bool(const TopWindow&)>& match) const {
    for (const TopWindow& w : TopWindows()) {
      if (w.mapped && match(w)) return true;
    }
    return false;
  }

  // The first mapped top-level window that `match` accepts, waiting for it.
  std::optional<TopWindow> WaitForWindow(const std::function<bool(const TopWindow&)>& match,
                                         int timeoutMs = kWaitMs) const {
    std::optional<TopWindow> hit;
    WaitUntil(
        [&] {
          for (const TopWindow& w : TopWindows()) {
            if (w.mapped && match(w)) hit = w;
          }
          return hit.has_value();
        },
        timeoutMs);
    return hit;
  }

  // The question box and the display share the caption; only the display has the program's window class.
  static constexpr const char* kWindowClass = VESTIGON_APP_ID;
  static bool IsQuestionBox(const TopWindow& w) { return w.name == "Vestigon" && w.resClass != kWindowClass; }
  static bool IsDisplay(const TopWindow& w) { return w.resClass == kWindowClass; }

  // Runs xdotool with these arguments on this screen; false when it failed.
  bool Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = Spawn(argv, Environment({"DISPLAY"}, {"DISPLAY=" + name_}), false, "/dev/null");
    if (pid <= 0) return false;
    const std::optional<int> code = WaitExit(pid, kWaitMs);
    if (!code) {
      kill(pid, SIGKILL);
      WaitExit(pid, 1000);
    }
    return code == 0;
  }

  // Moves the pointer there with a real motion: Xvfb routes keys to the window
  // under the pointer only once the pointer has moved over it.
  bool MovePointer(int x, int y) const {
    return Xdotool({"mousemove", std::to_string(x + 1), std::to_string(y + 1), "mousemove", std::to_string(x),
                    std::to_string(y)});
  }
  bool Key(const std::string& key) const { return Xdotool({"key", key}); }
  bool KeyDown(const std::string& key) const { return Xdotool({"keydown", key}); }
  bool KeyUp(const std::string& key) const { return Xdotool({"keyup", key}); }
  bool Click(int x, int y) const { return MovePointer(x, y) && Xdotool({"click", "1"}); }

  // Waits until `window` has the input focus, as SDL gives it to its own window; sets it
  // as a window manager would when that does not happen in time. Then waits `settleMs`
  // more, so the program has processed the focus change before any key arrives (it
  // clears key states on a focus change).
  bool WaitForFocus(Window window, int settleMs = 100) const {
    auto focused = [&] {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(display_, &focus, &revert);
      return focus == window;
    };
    if (!WaitUntil(focused, 2000)) {
      XSetInputFocus(display_, window, RevertToParent, CurrentTime);
      XFlush(display_);
      if (!WaitUntil(focused, 1000)) return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    return true;
  }

  // A small window of the test's own that can take the input focus; it lies off the visible
  // screen, so it covers nothing. Destroyed with the connection.
  Window CreateFocusWindow() const {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display_, Root(), -20, -20, 10, 10, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
  }

  // Gives `window` the input focus, as a window manager would; false when it does not take it.
  bool MoveFocus(Window window) const {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    return WaitUntil([&] {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(display_, &focus, &revert);
      return focus == window;
    });
  }

  std::pair<int, int> Pointer() const {
    Window rootOut = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(display_, Root(), &rootOut, &child, &rx, &ry, &wx, &wy, &mask);
    return {rx, ry};
  }

  // What a window manager sends for the close box or Alt+F4.
  void SendCloseRequest(Window window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  // Screen pixels of the rectangle, row by row, as R | G << 8 | B << 16 | 255 << 24.
  std::vector<uint32_t> ReadScreen(int x, int y, int width, int height) const {
    std::vector<uint32_t> pixels;
    XImage* image = XGetImage(display_, Root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.reserve(static_cast<size_t>(width * height));
    for (int row = 0; row < height; ++row) {
      for (int col = 0; col < width; ++col) {
        const unsigned long p = XGetPixel(image, col, row);
        const uint32_t r = static_cast<uint32_t>((p & image->red_mask) >> 16);
        const uint32_t g = static_cast<uint32_t>((p & image->green_mask) >> 8);
        const uint32_t b = static_cast<uint32_t>(p & image->blue_mask);
        pixels.push_back(r | (g << 8) | (b << 16) | (255u << 24));
      }
    }
    XDestroyImage(image);
    return pixels;
  }

 private:
  // WM_NAME as its bytes: SDL's question box stores it as UTF8_STRING, which XFetchName refuses.
  std::string WindowName(Window window) const {
    XTextProperty text{};
    if (!XGetWMName(display_, window, &text) || !text.value) return "";
    std::string name(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
    return name;
  }

  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// The real program on a screen; killed with everything it started when the test ends.
class ProgramRun {
 public:
  ProgramRun() = default;
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (running()) {
      kill(-pid_, SIGKILL);  // its group: the question box runs in a child process
      WaitExit(pid_, 2000);
    }
    std::remove(outPath_.c_str());
  }

  // `display` empty runs it with no DISPLAY at all; `env` adds variables. With `streamsClosed`
  // it starts with descriptors 0, 1 and 2 closed, and there is no output to read.
  bool Start(const std::string& program, const std::string& display, const std::vector<std::string>& env = {},
             bool streamsClosed = false) {
    std::vector<std::string> add = env;
    if (!display.empty()) add.push_back("DISPLAY=" + display);
    return StartIn(Environment({"DISPLAY", "WAYLAND_DISPLAY"}, add), program, streamsClosed);
  }

  // Runs it with exactly the environment `environment` (NAME=value entries).
  bool StartIn(const std::vector<std::string>& environment, const std::string& program, bool streamsClosed = false) {
    outPath_ = "/tmp/vestigon_run_" + std::to_string(getpid()) + "_" + std::to_string(++runs_) + ".out";
    pid_ = Spawn({program}, environment, true, outPath_, streamsClosed);
    return pid_ > 0;
  }

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !exitCode_; }

  // The exit code, or nothing when it has not ended within `timeoutMs`.
  std::optional<int> WaitForExit(int timeoutMs = kWaitMs) {
    if (!exitCode_ && pid_ > 0) exitCode_ = WaitExit(pid_, timeoutMs);
    return exitCode_;
  }

  // Everything it wrote to stdout and stderr.
  std::string Output() const {
    std::ifstream in(outPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static inline int runs_ = 0;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  std::string outPath_;
};

// Answers of the question box, as a person gives them.
enum class Reply { Return, Escape, Yes, No, Cancel, CloseBox };

// SDL lays out Yes, No and Cancel left to right, 90 pixels apart, centred, 28 pixels above the bottom.
// Where the question box's button for `reply` is clicked (Yes, No and Cancel).
inline std::pair<int, int> ButtonPoint(const TopWindow& box, Reply reply) {
  const int offset = reply == Reply::Yes ? -90 : reply == Reply::Cancel ? 90 : 0;
  return {box.x + box.width / 2 + offset, box.y + box.height - 28};
}

inline bool AnswerQuestion(const XServer& x, const TopWindow& box, Reply reply) {
  const int cx = box.x + box.width / 2;
  const auto [bx, by] = ButtonPoint(box, reply);
  switch (reply) {
    case Reply::Return:
      return x.MovePointer(cx, box.y + 10) && x.Key("Return");
    case Reply::Escape:
      return x.MovePointer(cx, box.y + 10) && x.Key("Escape");
    case Reply::Yes:
    case Reply::No:
    case Reply::Cancel:
      return x.Click(bx, by);
    case Reply::CloseBox:
      x.SendCloseRequest(box.id);
      return true;
  }
  return false;
}

}  // namespace x11
