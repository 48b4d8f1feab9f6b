// process.h -- processes for the real-display tests: starting, waiting, reaping, and the program's runs.
// Every wait is bounded; everything started here is stopped by process id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

using Clock = std::chrono::steady_clock;
inline constexpr int kWaitMs = 5000;  // the longest any single wait may take

// Polls `done` every 10 ms until it holds or `timeoutMs` passes.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs);

// Starts `argv` with `env`; own process group when `group`, output to `outPath` when given;
// with descriptors 0, 1 and 2 closed when `closeStreams`. -1 when it cannot start.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool group,
            const std::string& outPath = "", bool closeStreams = false);

// The current environment without `drop`, plus `add`.
std::vector<std::string> Environment(const std::vector<std::string>& drop, const std::vector<std::string>& add);

// Waits for `pid` to end; its exit code (128 + N for a death by signal N), or nothing (timed out).
std::optional<int> WaitExit(pid_t pid, int timeoutMs);

// Ends `pid` with `sig`, then with SIGKILL when it has not ended within `graceMs`, and reaps it.
void Stop(pid_t pid, int sig, int graceMs = 2000);

// Runs `argv` to its end with `env`; its exit code and everything it printed, or nothing when it
// did not end in time (it is killed then).
std::optional<std::pair<int, std::string>> Run(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& env, int timeoutMs = kWaitMs);

// The same command as user nobody (what a compositor must run as: sway refuses root).
inline constexpr uid_t kNobody = 65534;
std::vector<std::string> AsNobody(std::vector<std::string> argv);

// The processes whose parent is `pid` now.
std::vector<pid_t> ChildrenOf(pid_t pid);

// Processes orphaned below this one (a program's helpers once it has ended) become its
// children, so they can be waited for and reaped: this machine's init reaps nothing.
bool BecomeSubreaper();

// Waits for `pid` to end and reaps it when it is a child by now; false if it still runs.
bool WaitGone(pid_t pid, int timeoutMs);

// A file's whole text; empty when it cannot be read.
std::string ReadText(const std::string& path);

// The real program; killed with everything it started when the test ends.
class ProgramRun {
 public:
  ProgramRun() = default;
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun();

  // `display` empty runs it with no DISPLAY at all; `env` adds variables. With `streamsClosed`
  // it starts with descriptors 0, 1 and 2 closed, and there is no output to read.
  bool Start(const std::string& program, const std::string& display, const std::vector<std::string>& env = {},
             bool streamsClosed = false);

  // Runs it with exactly the environment `environment` (NAME=value entries).
  bool StartIn(const std::vector<std::string>& environment, const std::string& program, bool streamsClosed = false);

  // The same for a command with arguments: a loader and the program it runs (Wine and an .exe).
  bool StartCommand(const std::vector<std::string>& environment, const std::vector<std::string>& argv,
                    bool streamsClosed = false);

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !exitCode_; }

  // The exit code (as WaitExit gives it), or nothing when it has not ended within `timeoutMs`.
  std::optional<int> WaitForExit(int timeoutMs = kWaitMs);

  // Everything it wrote to stdout and stderr.
  std::string Output() const { return ReadText(outPath_); }

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  std::string outPath_;
};

}  // namespace harness
