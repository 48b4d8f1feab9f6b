// question_process.cpp -- the question box's process on Linux, ended with the program however it ends.
#include "platform/sdl/question_process.h"

#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl/lifetime.h"
#include "platform/sdl/linux/processes.h"

namespace {

volatile sig_atomic_t asking = 0;
pid_t askingPid = 0;  // the program, as its forked children see their parent

// Runs in the child of every fork; acts only for the question box's process.
void InForkedChild() {
  if (!asking) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != askingPid) _exit(0);  // the program ended before the line above took effect
}

// SDL 3 (under sdl2-compat) starts the box's process with posix_spawn, which runs no fork handlers,
// so nothing ties it to the program. This process, forked before the question, keeps a note of
// the program's children and ends them when the program ends without a word on `done`. It makes
// only system calls: a fork copies other threads' locks, held or not.
[[noreturn]] void Guard(int done, pid_t program) {
  CloseInheritedExcept({done});  // the program's streams, display connection, ...
  pid_t children[64];
  int count = 0;
  for (;;) {
    pollfd p{done, POLLIN, 0};
    const int ready = poll(&p, 1, 50);
    if (ready > 0) {
      char word = 0;
      if (read(done, &word, 1) != 1) {
        for (int i = 0; i < count; ++i) kill(children[i], SIGKILL);
      }
      _exit(0);
    }
    if (ready == 0) count = ChildrenOf(program, children, 64);
  }
}

}  // namespace

QuestionShown::QuestionShown() {
  static bool tied = false;
  if (!tied) {
    tied = true;
    pthread_atfork(nullptr, nullptr, InForkedChild);
  }
  askingPid = getpid();
  // The guard is forked before `asking` is set, so it outlives the program, and from a process
  // of its own that ends at once, so it is no child of the program's.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0) {
    const pid_t middle = fork();
    if (middle == 0) {
      const pid_t guard = fork();
      if (guard == 0) Guard(ends[0], askingPid);
      _exit(guard > 0 ? 0 : 1);
    }
    int status = 0;
    const bool guarded = middle > 0 && waitpid(middle, &status, 0) == middle && WIFEXITED(status) &&
                         WEXITSTATUS(status) == 0;
    close(ends[0]);
    done_ = guarded ? ends[1] : -1;
    if (!guarded) close(ends[1]);
  }
  asking = 1;
  wanted_ = !EndAtOnceOnSignal(true);
}

QuestionShown::~QuestionShown() {
  EndAtOnceOnSignal(false);
  asking = 0;
  if (done_ < 0) return;
  const char word = 1;  // the question is over: the guard ends nothing
  send(done_, &word, 1, MSG_NOSIGNAL);
  close(done_);
}
