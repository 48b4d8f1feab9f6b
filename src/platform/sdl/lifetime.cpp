// lifetime.cpp -- the edges of the process's life: closed standard streams, ending signals, the question's process.
#include "platform/sdl/lifetime.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <initializer_list>

namespace {

volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t asking = 0;
pid_t askingPid = 0;  // the program, as its forked children see their parent

void OnEndSignal(int) {
  // During the question nothing is shown and nothing needs putting back: end as Cancel does.
  if (asking) _exit(0);
  endSignal = 1;
}

// Runs in the child of every fork; acts only for the question box's process.
void InForkedChild() {
  if (!asking) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != askingPid) _exit(0);  // the program ended before the line above took effect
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
  pthread_atfork(nullptr, nullptr, InForkedChild);
}

bool TakeEndSignal() {
  if (!endSignal) return false;
  endSignal = 0;
  return true;
}

QuestionShown::QuestionShown() {
  askingPid = getpid();
  asking = 1;
  // A signal from before this point only set the flag; from here on it ends the process.
  wanted_ = !endSignal;
}

QuestionShown::~QuestionShown() { asking = 0; }
