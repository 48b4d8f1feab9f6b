// x_server.cpp -- an X server of the test's own, seen through Xlib and driven by xdotool.
#include "harness/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace harness {

// Runs an X server as a child process and watches it through one Xlib connection. Start or
// StartCommand must succeed first: it learns the display number over a pipe and opens display_,
// which the window, focus and screen methods use without checking, while xdotool gets the display
// by name. The queries ask the server anew on each call, and the WaitFor methods repeat them until
// they hold or time runs out. Both the destructor and Stop close the connection before ending the
// server, because Xlib can end the whole process when it finds its server gone.
XServer::~XServer() {
  if (display_) XCloseDisplay(display_);
  harness::Stop(pid_, SIGTERM);
}

bool XServer::Start(int width, int height, const std::vector<std::string>& extra) {
  std::vector<std::string> argv{"Xvfb", "-screen", "0",
                                std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  return StartCommand(argv);
}

// With -displayfd the server picks a free display number itself and writes it, with a newline,
// once it is ready for clients. So the newline serves as the sign of readiness, and a server that
// says "5" becomes ":5". On failure pid_ is kept, so the destructor still stops a server that was
// slow to start.
bool XServer::StartCommand(std::vector<std::string> argv, int timeoutMs) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to the server
  argv.push_back("-displayfd");
  argv.push_back(std::to_string(fds[1]));
  pid_ = Spawn(argv, Environment({}, {}), false, "/dev/null");
  // With the parent's copy closed, a server that dies early brings end of file to the read below
  // instead of a wait for the whole timeout.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pid_ > 0 && number.find('\n') == std::string::npos && Clock::now() < end) {
    // Short polls let the loop look at the deadline again every 100 ms.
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

// True only when the signal was delivered and the server ended in time. After that pid_ is -1, so
// the destructor can't signal a process id that may since belong to another process; after a
// timeout it is kept for the destructor to try again.
bool XServer::Stop(int sig) {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  if (pid_ <= 0 || kill(pid_, sig) != 0) return false;
  const bool ended = WaitExit(pid_, kWaitMs).has_value();
  if (ended) pid_ = -1;
  return ended;
}

std::vector<TopWindow> XServer::TopWindows() const {
  std::vector<TopWindow> found;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Has the server handle everything sent so far, so the tree reflects it.
  XSync(display_, False);
  if (!XQueryTree(display_, Root(), &root, &parent, &children, &count)) return found;
  for (unsigned int i = 0; i < count; ++i) {
    TopWindow w;
    w.id = children[i];
    XWindowAttributes a{};
    // A window may vanish between the tree query and this one; it is left out of the list.
    if (!XGetWindowAttributes(display_, w.id, &a)) continue;
    w.x = a.x;
    w.y = a.y;
    w.width = a.width;
    w.height = a.height;
    // IsViewable also requires the ancestors to be mapped, which is stricter than being mapped
    // itself.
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

// Takes one look and does not wait; WaitForWindow is the waiting counterpart.
bool XServer::Shown(const std::function<bool(const TopWindow&)>& match) const {
  for (const TopWindow& w : TopWindows()) {
    if (w.mapped && match(w)) return true;
  }
  return false;
}

std::optional<TopWindow> XServer::WaitForWindow(const std::function<bool(const TopWindow&)>& match,
                                                int timeoutMs) const {
  std::optional<TopWindow> hit;
  WaitUntil(
      [&] {
        for (const TopWindow& w : TopWindows()) {
          // No break here: XQueryTree lists children from bottom to top, so the last match, the
          // topmost window, wins.
          if (w.mapped && match(w)) hit = w;
        }
        return hit.has_value();
      },
      timeoutMs);
  return hit;
}

bool XServer::Xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = Run(argv, Environment({"DISPLAY"}, {"DISPLAY=" + name_}));
  return r && r->first == 0;
}

// Goes one pixel beside the target first, so that a pointer already at (x, y) still makes a real
// motion and clients get their events.
bool XServer::MovePointer(int x, int y) const {
  return Xdotool({"mousemove", std::to_string(x + 1), std::to_string(y + 1), "mousemove", std::to_string(x),
                  std::to_string(y)});
}

bool XServer::Focused(Window window) const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus == window;
}

// Gives the focus 2 s to arrive by itself, then sets it and allows one more second. The pause at
// the end gives the client time to act on its focus event before input follows.
bool XServer::WaitForFocus(Window window, int settleMs) const {
  if (!WaitUntil([&] { return Focused(window); }, 2000)) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XFlush(display_);
    if (!WaitUntil([&] { return Focused(window); }, 1000)) return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  return true;
}

Window XServer::CreateFocusWindow() const {
  XSetWindowAttributes attributes{};
  // Override-redirect keeps a window manager from placing or decorating the window.
  attributes.override_redirect = True;
  // At (-20, -20) and 10 pixels wide and high it ends before the screen's corner, so it never
  // shows; it is mapped because X gives the focus only to viewable windows.
  const Window window = XCreateWindow(display_, Root(), -20, -20, 10, 10, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWOverrideRedirect, &attributes);
  XMapWindow(display_, window);
  XSync(display_, False);
  return window;
}

bool XServer::MoveFocus(Window window) const {
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  return WaitUntil([&] { return Focused(window); });
}

void XServer::FocusFollowsPointer() const {
  // PointerRoot makes the keyboard focus follow whichever top-level window the pointer is in.
  XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

std::pair<int, int> XServer::Pointer() const {
  Window rootOut = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned int mask = 0;
  XQueryPointer(display_, Root(), &rootOut, &child, &rx, &ry, &wx, &wy, &mask);
  return {rx, ry};
}

// Asks the way a window manager's close button does: the client gets a message and decides for
// itself, so the window may still be there on return.
void XServer::SendCloseRequest(Window window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

Image XServer::ReadScreen(const Rect& r) const {
  Image out;
  // The rectangle must lie within the screen; otherwise the server refuses, the error handler
  // swallows the error and an empty image comes back.
  XImage* image = XGetImage(display_, Root(), r.x, r.y, static_cast<unsigned>(r.width),
                            static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
  if (!image) return out;
  out.width = r.width;
  out.height = r.height;
  out.pixels.reserve(static_cast<size_t>(r.width * r.height));
  for (int row = 0; row < r.height; ++row) {
    for (int col = 0; col < r.width; ++col) {
      const unsigned long p = XGetPixel(image, col, row);
      // The shifts fit a server with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
      // The result has red lowest and full alpha: 0x102030 becomes 0xFF302010.
      const uint32_t red = static_cast<uint32_t>((p & image->red_mask) >> 16);
      const uint32_t green = static_cast<uint32_t>((p & image->green_mask) >> 8);
      const uint32_t blue = static_cast<uint32_t>(p & image->blue_mask);
      out.pixels.push_back(red | (green << 8) | (blue << 16) | (255u << 24));
    }
  }
  XDestroyImage(image);
  return out;
}

std::string XServer::WindowName(Window window) const {
  XTextProperty text{};
  if (!XGetWMName(display_, window, &text) || !text.value) return "";
  // Copied by length, since nitems gives the size of the property's text.
  std::string name(reinterpret_cast<const char*>(text.value), text.nitems);
  XFree(text.value);
  return name;
}

}  // namespace harness
