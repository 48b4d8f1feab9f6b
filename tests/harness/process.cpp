// process.cpp -- processes for the real-display tests.
#include "harness/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sdl/linux/processes.h"

// Child processes are started through posix_spawnp and then polled with non-blocking waitpid
// calls, so no wait blocks past its deadline by more than a short sleep. WaitUntil is the one
// polling loop; WaitExit and WaitGone give it their conditions, and Stop, Run and ProgramRun build
// on WaitExit. A child's status can be collected only once, so whoever reaps it must keep the
// code. ProgramRun leads a process group of its own, which lets its destructor kill helpers along
// with the program.
extern char** environ;

namespace harness {

// The condition is tested before the clock, so even a timeout of 0 gives it one try.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The pointer arrays borrow the strings of `argv` and `env`, which only have to live until the
// spawn returns. `argv` must hold at least the program's name.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool group,
            const std::string& outPath, bool closeStreams) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Closing wins over `outPath`: no output file is created then.
  if (closeStreams) {
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
  } else if (!outPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Sharing one descriptor gives stdout and stderr one file offset, so neither overwrites the
    // other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (group) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's own pid becomes its group id, which kill(-pid_) relies on.
    posix_spawnattr_setpgroup(&attr, 0);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::vector<std::string> Environment(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool dropped = false;
    // The "=" makes the whole name match: dropping DISPLAY keeps DISPLAY_X=1, and
    // WAYLAND_DISPLAY=w too, as the match must start at 0.
    for (const auto& name : drop) dropped = dropped || entry.rfind(name + "=", 0) == 0;
    if (!dropped) env.push_back(entry);
  }
  // Nothing is replaced here: a name to be overridden must also be in `drop`.
  env.insert(env.end(), add.begin(), add.end());
  return env;
}

std::optional<int> WaitExit(pid_t pid, int timeoutMs) {
  int status = 0;
  std::optional<int> code;
  WaitUntil(
      [&] {
        // 0 means still running. An error (-1, such as a child already reaped) ends the wait at
        // once with no code. A death by SIGKILL gives 128 + 9 = 137.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);  // as shells tell it
        return r != 0;
      },
      timeoutMs);
  return code;
}

void Stop(pid_t pid, int sig, int graceMs) {
  // kill() takes 0 and negative ids as whole groups, so a failed spawn's -1 must not reach it.
  if (pid <= 0) return;
  kill(pid, sig);
  if (!WaitExit(pid, graceMs)) {
    kill(pid, SIGKILL);
    WaitExit(pid, 2000);
  }
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::pair<int, std::string>> Run(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& env, int timeoutMs) {
  char path[] = "/tmp/vestigon_run_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  // Only the reserved name is needed; the child opens the file itself.
  close(fd);
  const pid_t pid = Spawn(argv, env, false, path);
  std::optional<int> code;
  if (pid > 0) {
    code = WaitExit(pid, timeoutMs);
    if (!code) Stop(pid, SIGKILL, 1000);
  }
  const std::string text = ReadText(path);
  std::remove(path);
  if (!code) return std::nullopt;
  return std::make_pair(*code, text);
}

std::vector<std::string> AsNobody(std::vector<std::string> argv) {
  const std::string id = std::to_string(kNobody);
  argv.insert(argv.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  return argv;
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children(256);
  // The leading :: picks the platform's function, not this one. At most 256 children are reported.
  children.resize(static_cast<size_t>(::ChildrenOf(pid, children.data(), static_cast<int>(children.size()))));
  return children;
}

bool BecomeSubreaper() { return prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }

bool WaitGone(pid_t pid, int timeoutMs) {
  return WaitUntil(
      [&] {
        // Reaping comes first because an ended but unreaped child still answers kill(pid, 0).
        if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
        return kill(pid, 0) != 0 && errno == ESRCH;
      },
      timeoutMs);
}

ProgramRun::~ProgramRun() {
  // This holds until WaitForExit has collected a code, so an ended but uncollected program is
  // reaped here too.
  if (running()) {
    kill(-pid_, SIGKILL);  // its group: the question box runs in a child process
    WaitExit(pid_, 2000);
  }
  std::remove(outPath_.c_str());
}

bool ProgramRun::Start(const std::string& program, const std::string& display, const std::vector<std::string>& env,
                       bool streamsClosed) {
  std::vector<std::string> add = env;
  if (!display.empty()) add.push_back("DISPLAY=" + display);
  // Both display variables are dropped, so an inherited one cannot lead the program to another
  // display.
  return StartIn(Environment({"DISPLAY", "WAYLAND_DISPLAY"}, add), program, streamsClosed);
}

bool ProgramRun::StartIn(const std::vector<std::string>& environment, const std::string& program,
                         bool streamsClosed) {
  return StartCommand(environment, {program}, streamsClosed);
}

bool ProgramRun::StartCommand(const std::vector<std::string>& environment, const std::vector<std::string>& argv,
                              bool streamsClosed) {
  static int runs = 0;
  outPath_ = "/tmp/vestigon_run_" + std::to_string(getpid()) + "_" + std::to_string(++runs) + ".out";
  pid_ = Spawn(argv, environment, true, outPath_, streamsClosed);
  return pid_ > 0;
}

std::optional<int> ProgramRun::WaitForExit(int timeoutMs) {
  // The code is kept because a second waitpid would find no child and yield nothing.
  if (!exitCode_ && pid_ > 0) exitCode_ = WaitExit(pid_, timeoutMs);
  return exitCode_;
}

}  // namespace harness
