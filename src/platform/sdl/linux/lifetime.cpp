// lifetime.cpp -- the edges of the process's life on Linux: closed standard streams and the ending signals.
#include "platform/sdl/lifetime.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t endAtOnce = 0;

void OnEndSignal(int) {
  if (endAtOnce) _exit(0);
  endSignal = 1;
}

}  // namespace

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", O_RDWR);  // takes the lowest free number: this one
    if (opened > 2) close(opened);
  }
}

void CatchEndSignals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    struct sigaction before {};
    sigaction(sig, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

void ReportBrokenPipesAsErrors() {
  struct sigaction before {};
  sigaction(SIGPIPE, nullptr, &before);
  if (before.sa_handler != SIG_DFL) return;  // ignored already, or someone else's
  // A handler that does nothing rather than SIG_IGN, which programs started from here (the
  // question box's) would inherit.
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}

bool TakeEndSignal() {
  if (!endSignal) return false;
  endSignal = 0;
  return true;
}

bool EndAtOnceOnSignal(bool on) {
  endAtOnce = on ? 1 : 0;
  // A signal from before this point only set the flag; from here on it ends the process.
  return endSignal != 0;
}
