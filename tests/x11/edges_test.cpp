// The edges of the program's life on a real X server: display loss, signals, closed streams, failures to start.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "harness/x_session.h"

namespace {

using harness::ProgramRun;
using harness::Reply;
using harness::XProgram;
using harness::XServer;

// Once its display `name` is gone, the program says so in one line and ends with 1, never by a
// signal. True when it did.
bool EndedForTheLostDisplay(ProgramRun& program, const std::string& name) {
  const std::optional<int> code = program.WaitForExit();
  EXPECT_TRUE(code) << "still running after the display went";
  EXPECT_EQ(code.value_or(-1), 1) << "128 + N is a death by signal N: a crash";
  EXPECT_EQ(program.Output(), "vestigon: lost the display " + name + "\n");
  return code == 1;
}

// The server goes away under running frames (logout, crash, dropped session), at varying
// points of the frame: one line naming the display and exit 1, never a crash. Before, about
// one run in five crashed: two threads raced to exit.
TEST(Edges, LosingTheDisplayDuringFramesSaysOneLineAndEndsWithOne) {
  constexpr int kRuns = 24;
  int clean = 0;
  for (int run = 0; run < kRuns; ++run) {
    const bool fullScreen = run % 2 == 1;
    const int signal = run % 4 < 2 ? SIGKILL : SIGTERM;  // a crash, an orderly shutdown
    SCOPED_TRACE("run " + std::to_string(run) + (fullScreen ? ", full screen" : ", window") +
                 (signal == SIGKILL ? ", server killed" : ", server shut down"));
    XServer x;
    ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
    XProgram p(x);
    ASSERT_NO_FATAL_FAILURE(p.Ask(VESTIGON_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(p.Open(fullScreen ? Reply::Return : Reply::No));
    std::this_thread::sleep_for(std::chrono::milliseconds(run * 37 % 250));
    const std::string name = x.Name();
    ASSERT_TRUE(x.Stop(signal));
    clean += EndedForTheLostDisplay(p.program, name) ? 1 : 0;
  }
  std::printf("display lost %d times, ended cleanly %d times\n", kRuns, clean);
}

// The server goes away between the X library's check that it is there and its write of a
// frame's requests: the write finds the connection closed. The same line and exit 1. Before,
// the write's SIGPIPE killed the program without a word (in a busy CI run, once in the test
// above, where the server happened to die in that moment).
TEST(Edges, LosingTheDisplayWhileAPictureIsSentSaysOneLineAndEndsWithOne) {
  const std::string log = ::testing::TempDir() + "vestigon-held-picture.log";
  for (const Reply reply : {Reply::No, Reply::Return}) {
    SCOPED_TRACE(reply == Reply::No ? "window" : "full screen");
    std::remove(log.c_str());
    XServer x;
    ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
    XProgram p(x);
    ASSERT_NO_FATAL_FAILURE(p.Ask(VESTIGON_PROGRAM, {"LD_PRELOAD=" VESTIGON_LATE_X_REQUESTS, "VESTIGON_LATE=present",
                                                      "VESTIGON_LATE_LOG=" + log}));
    // Only the answer: the write is held after the 20th picture whatever the test does, so a
    // wait for the pointer to come to the window's centre could find that warp held too.
    ASSERT_TRUE(harness::AnswerQuestion(x, p.box, reply)) << "cannot answer the question box";
    ASSERT_TRUE(harness::WaitUntil([&] { return access(log.c_str(), F_OK) == 0; })) << "no write was held";
    const std::string name = x.Name();
    ASSERT_TRUE(x.Stop(SIGKILL));
    std::remove(log.c_str());  // the held write goes on, to a server that is gone
    EndedForTheLostDisplay(p.program, name);
  }
}

// Escape right after the display opens, many times over: the exit code is always 0. Before, a
// timer thread's wake-up sometimes raced the window's destruction (BadWindow, exit 1). Then SDL's
// own wait did the same: any input during it makes SDL send its window a wake-up over a second
// connection, which X may serve after the window's destroy on the first; the error was read as
// SDL closed that connection at exit (about one start in 450, in a busy test run). The provoked
// runs make it certain: SDL's wake-ups held back to the end, and a request naming the destroyed
// window from another connection, which must be ignored. The program waits so that SDL sends no
// wake-up at all.
struct LateRequests {
  const char* name;
  const char* mode;  // VESTIGON_LATE for late_x_requests.c; empty: nothing preloaded
};
void PrintTo(const LateRequests& late, std::ostream* out) { *out << late.name; }

class EscapeStarts : public ::testing::TestWithParam<LateRequests> {};

TEST_P(EscapeStarts, ThirtyStartsEndedByEscapeAllEndWithZero) {
  const std::string mode = GetParam().mode;
  const std::string log = ::testing::TempDir() + "vestigon-late.log";
  std::vector<std::string> env;
  if (!mode.empty()) env = {"LD_PRELOAD=" VESTIGON_LATE_X_REQUESTS, "VESTIGON_LATE=" + mode, "VESTIGON_LATE_LOG=" + log};
  XServer x;
  ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
  for (int run = 0; run < 30; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    XProgram p(x);
    ASSERT_NO_FATAL_FAILURE(p.Ask(VESTIGON_PROGRAM, env));
    ASSERT_NO_FATAL_FAILURE(p.Open(run % 3 == 0 ? Reply::Return : Reply::No));
    ASSERT_TRUE(x.MovePointer(p.display.x + p.display.width / 2, p.display.y + p.display.height / 2));
    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(p.program.WaitForExit(), 0);
    EXPECT_EQ(p.program.Output(), "");
    if (mode == "wakeups") {
      std::ifstream written(log);
      std::string line;
      EXPECT_TRUE(std::getline(written, line));
      EXPECT_EQ(line, "wake-ups 0");
      std::remove(log.c_str());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, EscapeStarts,
                         ::testing::Values(LateRequests{"Unprovoked", ""}, LateRequests{"WakeUpsServedLast", "wakeups"},
                                           LateRequests{"RequestAfterTheDestroy", "send"}),
                         [](const auto& c) { return std::string(c.param.name); });

// Every signal that asks a program to end (a terminal's Ctrl+C and Ctrl+\, its closing, a
// session's end) ends the frames as a close request does: exit 0 (the mode tier shows the
// desktop's mode put back).
TEST(Edges, EndingSignalsDuringFramesAreCloseRequests) {
  XServer x;
  ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    XProgram p(x);
    ASSERT_NO_FATAL_FAILURE(p.Ask(VESTIGON_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(p.Open(Reply::No));
    ASSERT_EQ(kill(p.program.pid(), signal), 0);
    EXPECT_EQ(p.program.WaitForExit(), 0);
    EXPECT_EQ(p.program.Output(), "");
  }
}

// A signal while the question is shown: the ending ones end the program promptly as Cancel
// (0, no display); and whatever ends the program takes the question box with it, including
// SIGKILL, which nothing can catch. Before, the box's process stayed on screen, orphaned.
TEST(Edges, SignalsDuringTheQuestionEndItAndTheBoxGoesWithTheProgram) {
  ASSERT_TRUE(harness::BecomeSubreaper());  // the orphaned box's process comes here to be reaped
  XServer x;
  ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
  struct Case {
    int signal;
    int exitCode;
  };
  for (const Case c :
       {Case{SIGTERM, 0}, Case{SIGINT, 0}, Case{SIGHUP, 0}, Case{SIGQUIT, 0}, Case{SIGKILL, 128 + SIGKILL}}) {
    SCOPED_TRACE(strsignal(c.signal));
    XProgram p(x);
    ASSERT_NO_FATAL_FAILURE(p.Ask(VESTIGON_PROGRAM));
    ProgramRun& program = p.program;
    const std::vector<pid_t> boxProcess = harness::ChildrenOf(program.pid());
    ASSERT_EQ(boxProcess.size(), 1u) << "the box is shown by one forked process";

    ASSERT_EQ(kill(program.pid(), c.signal), 0);  // the program alone, not its group
    EXPECT_EQ(program.WaitForExit(1000), c.exitCode);
    EXPECT_TRUE(harness::WaitGone(boxProcess[0], 1000)) << "the box's process outlived the program";
    EXPECT_TRUE(harness::WaitUntil([&] { return !x.Shown(XServer::IsQuestionBox); }, 1000)) << "the box is still on screen";
    EXPECT_FALSE(x.Shown(XServer::IsDisplay));
    EXPECT_EQ(program.Output(), "");
  }
}

// Started with 0, 1 and 2 closed, the program has them on /dev/null before any connection can
// take their numbers; a failure with something to say then ends it with its code. Before, the
// message went into the X connection that had taken 2, and the program hung. The failure here:
// the display goes away under the frames.
TEST(Edges, ClosedStandardStreamsAreOpenedOnDevNull) {
  for (const Reply reply : {Reply::Return, Reply::No}) {
    XServer x;
    ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
    XProgram p(x);
    ASSERT_NO_FATAL_FAILURE(p.Ask(VESTIGON_PROGRAM, {}, true));
    for (const int fd : {0, 1, 2}) {
      char target[256] = {};
      const std::string link = "/proc/" + std::to_string(p.program.pid()) + "/fd/" + std::to_string(fd);
      ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0) << "descriptor " << fd << " is closed";
      EXPECT_STREQ(target, "/dev/null") << "descriptor " << fd;
    }
    ASSERT_NO_FATAL_FAILURE(p.Open(reply));
    ASSERT_TRUE(x.Stop(SIGKILL));
    EXPECT_EQ(p.program.WaitForExit(), 1);
  }
}

// Each failure to start says one line of the program's own and nothing else. Before, libwayland
// added a line to a missing X server's. (No display at all: window_test.cpp; no OpenGL is no
// failure: presentation_test.cpp.)
TEST(Edges, EachFailureToStartSaysOneLineOfOurs) {
  ProgramRun program;
  ASSERT_TRUE(program.Start(VESTIGON_PROGRAM, ":8713", {XProgram::kSanitizerQuiet}));
  EXPECT_EQ(program.WaitForExit(), 1);
  EXPECT_EQ(program.Output(), "vestigon: cannot open the display :8713\n");
}

// The server refuses the first connection (EAGAIN, as under many concurrent connects): the
// program tries again and runs. Before, it gave up at once: "no window system answered".
TEST(Edges, ARefusedConnectionIsTriedAgain) {
  XServer x;
  ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
  const std::string log = "/tmp/vestigon_refused_" + std::to_string(getpid()) + ".log";
  std::remove(log.c_str());
  XProgram p(x);
  ASSERT_NO_FATAL_FAILURE(p.Ask(VESTIGON_PROGRAM, {"LD_PRELOAD=" VESTIGON_REFUSE_CONNECT, "VESTIGON_REFUSE_LOG=" + log}));
  ASSERT_TRUE(harness::AnswerQuestion(x, p.box, Reply::Escape));
  EXPECT_EQ(p.program.WaitForExit(), 0);
  EXPECT_EQ(p.program.Output(), "");
  std::ifstream in(log);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "refused 1") << "the shim refused nothing: the test tested nothing";
  std::remove(log.c_str());
}

}  // namespace
