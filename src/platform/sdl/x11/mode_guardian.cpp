// mode_guardian.cpp -- a helper process that puts the desktop's display mode back through XRandR
// however the program ends.
#include "platform/sdl/mode_guardian.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/lifetime.h"
#include "platform/sdl/linux/processes.h"

namespace {

constexpr int kReadyWaitMs = 2000;
constexpr unsigned kRestoreSeconds = 5;  // the guardian's whole life after the program's end

// What one CRTC shows on the desktop before the program changes the mode.
struct CrtcSetting {
  RRCrtc crtc = 0;
  RRMode mode = 0;
  int x = 0;
  int y = 0;
  Rotation rotation = RR_Rotate_0;
  std::vector<RROutput> outputs;
};

struct Desktop {
  int width = 0;  // of the screen, in pixels and millimetres
  int height = 0;
  int mmWidth = 0;
  int mmHeight = 0;
  std::vector<CrtcSetting> crtcs;
};

std::optional<XRRModeInfo> ModeInfo(const XRRScreenResources& resources, RRMode mode) {
  for (int i = 0; i < resources.nmode; ++i) {
    if (resources.modes[i].id == mode) return resources.modes[i];
  }
  return std::nullopt;
}

std::optional<Desktop> ReadDesktop(Display* display) {
  int eventBase = 0;
  int errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return std::nullopt;
  Desktop desktop;
  desktop.width = DisplayWidth(display, DefaultScreen(display));
  desktop.height = DisplayHeight(display, DefaultScreen(display));
  desktop.mmWidth = DisplayWidthMM(display, DefaultScreen(display));
  desktop.mmHeight = DisplayHeightMM(display, DefaultScreen(display));
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (!info) continue;
    if (info->mode != 0) {
      desktop.crtcs.push_back({resources->crtcs[i], info->mode, info->x, info->y, info->rotation,
                               std::vector<RROutput>(info->outputs, info->outputs + info->noutput)});
    }
    XRRFreeCrtcInfo(info);
  }
  XRRFreeScreenResources(resources);
  if (desktop.crtcs.empty()) return std::nullopt;
  return desktop;
}

// Puts back every CRTC that still shows a `width` x `height` mode other than its desktop one.
void RestoreIfStillSet(Display* display, const Desktop& desktop, int width, int height) {
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (!resources) return;
  for (const CrtcSetting& setting : desktop.crtcs) {
    XRRCrtcInfo* now = XRRGetCrtcInfo(display, resources, setting.crtc);
    if (!now) continue;
    const std::optional<XRRModeInfo> shown = ModeInfo(*resources, now->mode);
    const bool ours = now->mode != setting.mode && shown && static_cast<int>(shown->width) == width &&
                      static_cast<int>(shown->height) == height;
    XRRFreeCrtcInfo(now);
    if (!ours) continue;
    if (DisplayWidth(display, DefaultScreen(display)) != desktop.width ||
        DisplayHeight(display, DefaultScreen(display)) != desktop.height) {
      XRRSetScreenSize(display, root, desktop.width, desktop.height, desktop.mmWidth, desktop.mmHeight);
    }
    XRRSetCrtcConfig(display, resources, setting.crtc, CurrentTime, setting.x, setting.y, setting.mode,
                     setting.rotation, const_cast<RROutput*>(setting.outputs.data()),
                     static_cast<int>(setting.outputs.size()));
  }
  XRRFreeScreenResources(resources);
  XSync(display, False);
}

// The guardian's child side allocates and opens a connection after fork, which is safe only
// when no other thread could have held a lock at the fork.
bool SingleThreaded() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return false;
  int threads = 0;
  while (const dirent* entry = readdir(tasks)) threads += entry->d_name[0] != '.';
  closedir(tasks);
  return threads == 1;
}

[[noreturn]] void Guard(const std::string& displayName, int lifeline, int ready, int width, int height) {
  // Above all the program's X connection: while the guardian held it, the server would never
  // see a killed program go. 0, 1 and 2 go to /dev/null.
  CloseInheritedExcept({lifeline, ready});
  OpenClosedStandardStreams();
  // Of the program's session no more: the terminal's hang-up and signals sent to the
  // program's group must not end the guardian before it has done its work.
  setsid();
  [[maybe_unused]] const int moved = chdir("/");  // holds no directory of the program's either
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) signal(sig, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XSetIOErrorHandler([](Display*) -> int { _exit(0); });

  std::optional<Desktop> desktop;
  if (Display* display = XOpenDisplay(displayName.c_str())) {
    desktop = ReadDesktop(display);
    XCloseDisplay(display);
  }
  const char answer = desktop ? 1 : 0;
  if (write(ready, &answer, 1) != 1 || !desktop) _exit(0);
  close(ready);

  // Blocks until the program has ended, whichever way: the kernel closes its end.
  char byte = 0;
  for (;;) {
    const ssize_t n = read(lifeline, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  alarm(kRestoreSeconds);  // a server that does not answer does not keep the guardian
  if (Display* display = XOpenDisplay(displayName.c_str())) {
    RestoreIfStillSet(display, *desktop, width, height);
    XCloseDisplay(display);
  }
  _exit(0);
}

void Reap(pid_t pid) {
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool ModeGuardian::Start(const char* displayName, int width, int height) {
  if (pid_ > 0 || !displayName || !*displayName) return pid_ > 0;
  if (!SingleThreaded()) return false;
  const std::string name = displayName;
  int lifeline[2];
  int ready[2];
  if (pipe2(lifeline, O_CLOEXEC) != 0) return false;
  if (pipe2(ready, O_CLOEXEC) != 0) {
    close(lifeline[0]);
    close(lifeline[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) Guard(name, lifeline[0], ready[1], width, height);
  close(lifeline[0]);
  close(ready[1]);
  char answer = 0;
  pollfd wait{ready[0], POLLIN, 0};
  const bool answered = pid > 0 && poll(&wait, 1, kReadyWaitMs) == 1 && read(ready[0], &answer, 1) == 1;
  close(ready[0]);
  if (!answered || answer != 1) {
    close(lifeline[1]);
    if (pid > 0) {
      if (!answered) kill(pid, SIGKILL);
      Reap(pid);
    }
    return false;
  }
  pid_ = pid;
  lifeline_ = lifeline[1];
  return true;
}

void ModeGuardian::Dismiss() {
  if (pid_ <= 0) return;
  close(lifeline_);
  Reap(pid_);
  pid_ = -1;
  lifeline_ = -1;
}
