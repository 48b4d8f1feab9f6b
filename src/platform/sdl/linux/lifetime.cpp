// lifetime_posix.cpp -- the edges of the process's life on POSIX: closed standard streams, ending signals, the question's process, failure lines.
#include "platform/sdl/lifetime.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

// The program's children now, as /proc shows them, at most `size`; the guard's own system calls only.
int ChildrenOf(pid_t parent, pid_t* children, int size) {
  const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return 0;
  int count = 0;
  char entries[4096];
  for (long n; count < size && (n = syscall(SYS_getdents64, proc, entries, sizeof entries)) > 0;) {
    for (long at = 0; at < n && count < size;) {
      const auto* name = entries + at + 19;  // struct linux_dirent64: ino 8, off 8, reclen 2, type 1
      const unsigned short length = *reinterpret_cast<const unsigned short*>(entries + at + 16);
      at += length;
      pid_t pid = 0;
      const char* digit = name;
      for (; *digit >= '0' && *digit <= '9'; ++digit) pid = pid * 10 + (*digit - '0');
      if (*digit || pid <= 0 || pid == getpid()) continue;  // not a process, or this one
      const int dir = openat(proc, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      const int fd = dir < 0 ? -1 : openat(dir, "stat", O_RDONLY | O_CLOEXEC);
      if (dir >= 0) close(dir);
      if (fd < 0) continue;
      char line[512];
      const ssize_t got = read(fd, line, sizeof line - 1);
      close(fd);
      if (got <= 0) continue;
      line[got] = 0;
      // "pid (name) state ppid ...": the name may hold anything, the last ')' ends it.
      const char* end = nullptr;
      for (const char* c = line; *c; ++c) end = *c == ')' ? c : end;
      pid_t ppid = 0;
      if (end && end[1] == ' ' && end[2] && end[3] == ' ') {
        for (const char* c = end + 4; *c >= '0' && *c <= '9'; ++c) ppid = ppid * 10 + (*c - '0');
      }
      if (ppid == parent) children[count++] = pid;
    }
  }
  close(proc);
  return count;
}

// SDL 3 (under sdl2-compat) starts the box's process with posix_spawn, which runs no fork handlers,
// so nothing ties it to the program. This process, forked before the question, keeps a note of
// the program's children and ends them when the program ends without a word on `done`. It makes
// only system calls: a fork copies other threads' locks, held or not.
[[noreturn]] void Guard(int done, pid_t program) {
  close_range(0, static_cast<unsigned>(done) - 1, 0);  // the program's streams, display connection, ...
  close_range(static_cast<unsigned>(done) + 1, ~0u, 0);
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

QuestionShown::QuestionShown() {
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
  // A signal from before this point only set the flag; from here on it ends the process.
  wanted_ = !endSignal;
}

QuestionShown::~QuestionShown() {
  asking = 0;
  if (done_ < 0) return;
  const char word = 1;  // the question is over: the guard ends nothing
  send(done_, &word, 1, MSG_NOSIGNAL);
  close(done_);
}

void SayFailure(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }
