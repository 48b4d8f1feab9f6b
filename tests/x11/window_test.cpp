// The real program in a real window: the question, window and full screen, ending, no display.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "harness/hold_file.h"
#include "harness/x_session.h"

namespace {

using harness::ProgramRun;
using harness::Reply;
using harness::TopWindow;
using harness::XServer;

// A screen, the program on it with the present counter preloaded, and its question box.
struct Session : harness::ViewSession {
  std::string presentLog = "/tmp/vestigon_x11_presents_" + std::to_string(getpid()) + ".log";

  ~Session() { std::remove(presentLog.c_str()); }

  void Launch(int width, int height) {
    ViewSession::Launch(width, height, {"LD_PRELOAD=" VESTIGON_PRESENT_COUNTER, "VESTIGON_PRESENT_LOG=" + presentLog});
  }

  // The counter's log: "presents N", then "NAME value" lines.
  std::map<std::string, double> Log() const {
    std::ifstream in(presentLog);
    std::map<std::string, double> values;
    std::string name;
    double value = 0.0;
    while (in >> name >> value) values[name] = value;
    return values;
  }

  // Frames presented over the whole run; -1 without a log.
  int Presents() const {
    const auto log = Log();
    const auto found = log.find("presents");
    return found == log.end() ? -1 : static_cast<int>(found->second);
  }

  // Whether a present showed the canvas, not only the black of the opening clears.
  bool PictureShown() const { return Log().count("answer_to_picture_ms") != 0; }
};

TEST(RealWindow, DismissingTheQuestionEndsWithZeroBeforeAnyDisplay) {
  const std::pair<Reply, const char*> replies[] = {
      {Reply::Escape, "escape"}, {Reply::Cancel, "cancel"}, {Reply::CloseBox, "close box"}};
  for (const auto& [reply, name] : replies) {
    SCOPED_TRACE(name);
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Launch(320, 240));
    EXPECT_EQ(s.box.name, "Vestigon");
    ASSERT_TRUE(harness::AnswerQuestion(s.x, s.box, reply));
    bool displayShown = false;
    const bool ended = harness::WaitUntil([&] {
      for (const TopWindow& w : s.x.TopWindows()) displayShown = displayShown || (w.mapped && XServer::IsDisplay(w));
      return !s.program.running() || s.program.WaitForExit(0).has_value();
    });
    ASSERT_TRUE(ended) << "still running after the answer";
    EXPECT_EQ(s.program.WaitForExit(0), 0);
    EXPECT_FALSE(displayShown);
    EXPECT_EQ(s.Presents(), 0);
    EXPECT_EQ(s.program.Output(), "");
  }
}

TEST(RealWindow, NoOpensA320x240WindowCentredOnTheDesktopThatGrowsButDoesNotShrink) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
  ASSERT_NO_FATAL_FAILURE(s.Open(Reply::No));
  const TopWindow& display = s.display;
  EXPECT_EQ(display.name, "Vestigon");
  EXPECT_EQ(display.width, 320);
  EXPECT_EQ(display.height, 240);
  EXPECT_EQ(display.x, 160);
  EXPECT_EQ(display.y, 120);

  XSizeHints hints{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(s.x.Connection(), display.id, &hints, &supplied));
  ASSERT_TRUE(hints.flags & PMinSize);
  EXPECT_EQ(hints.min_width, 320);
  EXPECT_EQ(hints.min_height, 240);
  EXPECT_FALSE(hints.flags & PMaxSize) << "at most " << hints.max_width << "x" << hints.max_height;

  ASSERT_TRUE(s.x.MovePointer(display.x + 10, display.y + 10));
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
  EXPECT_EQ(s.program.Output(), "");
}

// Each way of ending the loop from the window: exit code 0 after at least one frame.
TEST(RealWindow, EscapeACloseRequestOrAnInterruptEndTheLoopWithZero) {
  struct Case {
    const char* name;
    void (*end)(Session&, const TopWindow&);
  };
  const Case cases[] = {
      {"escape",
       [](Session& s, const TopWindow& w) {
         ASSERT_TRUE(s.x.MovePointer(w.x + w.width / 2, w.y + w.height / 2));
         ASSERT_TRUE(s.x.Key("Escape"));
       }},
      {"close request", [](Session& s, const TopWindow& w) { s.x.SendCloseRequest(w.id); }},
      {"interrupt", [](Session& s, const TopWindow&) { kill(s.program.pid(), SIGINT); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
    ASSERT_NO_FATAL_FAILURE(s.Open(Reply::No));
    const TopWindow& display = s.display;
    ASSERT_TRUE(s.program.running());
    c.end(s, display);
    EXPECT_EQ(s.program.WaitForExit(), 0);
    EXPECT_TRUE(s.PictureShown()) << s.Presents() << " presents, none of them a frame";
  }
}

// A window answered No, then the focus moved to another window.
void OpenWithTheFocusElsewhere(Session& s) {
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
  ASSERT_NO_FATAL_FAILURE(s.Open(Reply::No));
  ASSERT_TRUE(s.x.MoveFocus(s.x.CreateFocusWindow()));
}

// A key already down when the display gets the focus is no press: only a new press after
// its release is. The window system repeats a held key, which must not count either.
TEST(RealWindow, EscapeHeldSinceBeforeTheFocusCameIsNoPress) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(OpenWithTheFocusElsewhere(s));
  const TopWindow& display = s.display;
  ASSERT_TRUE(s.x.KeyDown("Escape"));
  ASSERT_TRUE(s.x.MoveFocus(display.id));
  // Long enough for SDL's late focus report and for the key to repeat many times.
  EXPECT_FALSE(s.program.WaitForExit(2000).has_value()) << "a held key counted as a press";
  ASSERT_TRUE(s.x.KeyUp("Escape"));
  EXPECT_FALSE(s.program.WaitForExit(300).has_value());
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
}

// Escape pressed after the question was answered but before the display opened, and held: the
// display finds it down as it opens, and neither it nor its repeats are a press; only a fresh
// press ends the program. The test build holds the program between the box's going and the
// display's coming until the key is down.
TEST(RealWindow, EscapeHeldSinceBeforeTheDisplayOpenedIsNoPress) {
  harness::HoldFile hold;
  harness::ViewSession s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480, {hold.Env()}, VESTIGON_VIRTUAL_PAD_PROGRAM));
  std::pair<int, int> no;
  ASSERT_NO_FATAL_FAILURE(s.ClickButton(Reply::No, no));
  ASSERT_TRUE(hold.WaitHeld(harness::kWaitMs)) << "never held after the answer; output: " << s.program.Output();
  // Not into the box: it could take Escape for Cancel.
  ASSERT_TRUE(harness::WaitUntil([&] { return !s.x.Shown([&](const TopWindow& w) { return w.id == s.box.id; }); }));
  ASSERT_FALSE(s.x.Shown(XServer::IsDisplay)) << "a display before the hold was let go";
  ASSERT_TRUE(s.x.KeyDown("Escape"));
  hold.Release();
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(true));
  // Long enough for SDL's late focus report and for the key to repeat many times.
  EXPECT_FALSE(s.program.WaitForExit(2000).has_value()) << "a key held since before the display counted as a press";
  ASSERT_TRUE(s.x.KeyUp("Escape"));
  EXPECT_FALSE(s.program.WaitForExit(300).has_value());
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
}

// A key pressed after the focus came but before the program got round to the focus is a
// press, even while it is still down when the program does: the program is stopped over the
// focus change and the press, so both wait for it together.
TEST(RealWindow, EscapePressedJustAfterTheFocusCameIsAPress) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(OpenWithTheFocusElsewhere(s));
  const TopWindow& display = s.display;
  // Long enough for SDL's late report of the loss, so that the return is a focus change of its own.
  EXPECT_FALSE(s.program.WaitForExit(500).has_value()) << "ended on losing the focus";
  ASSERT_EQ(kill(s.program.pid(), SIGSTOP), 0);
  const bool focused = s.x.MoveFocus(display.id);
  const bool down = focused && s.x.KeyDown("Escape");
  ASSERT_EQ(kill(s.program.pid(), SIGCONT), 0);
  ASSERT_TRUE(focused);
  ASSERT_TRUE(down);
  EXPECT_EQ(s.program.WaitForExit(), 0) << "the press was taken for a key held since before the focus";
  ASSERT_TRUE(s.x.KeyUp("Escape"));
}

TEST(RealWindow, OtherKeysDoNotEndTheLoop) {
  Session s;
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480));
  ASSERT_NO_FATAL_FAILURE(s.Open(Reply::No));
  const TopWindow& display = s.display;
  ASSERT_TRUE(s.x.MovePointer(display.x + 100, display.y + 100));
  for (const char* key : {"w", "q", "Return", "space"}) ASSERT_TRUE(s.x.Key(key));
  EXPECT_FALSE(s.program.WaitForExit(500).has_value());
  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.program.WaitForExit(), 0);
}

// Yes: where the screen has a 320 x 240 mode the display fills it unscaled; elsewhere
// it is desktop full screen, scaled by a whole factor, and pointer positions are
// mapped: the warp to (160, 120) lands at the screen's centre (checked on opening).
TEST(RealWindow, YesFillsTheScreenAndCentresThePointer) {
  struct Case {
    int width, height;
    Reply reply;
  };
  for (const Case c : {Case{320, 240, Reply::Return}, Case{960, 720, Reply::Yes}, Case{1000, 760, Reply::Return}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Session s;
    ASSERT_NO_FATAL_FAILURE(s.Launch(c.width, c.height));
    ASSERT_NO_FATAL_FAILURE(s.Open(c.reply));
    const TopWindow& display = s.display;
    EXPECT_EQ(display.x, 0);
    EXPECT_EQ(display.y, 0);
    EXPECT_EQ(display.width, c.width);
    EXPECT_EQ(display.height, c.height);
    ASSERT_TRUE(s.x.Key("Escape"));
    EXPECT_EQ(s.program.WaitForExit(), 0);
    EXPECT_EQ(s.program.Output(), "");
  }
}

TEST(RealWindow, WithoutADisplayItSaysSoInOneLineAndEndsWithOne) {
  struct Case {
    const char* name;
    std::string display;  // empty: DISPLAY unset
    std::string expected;  // the line; other libraries may add lines of their own
    bool onlyLine;
  };
  const Case cases[] = {
      {"no DISPLAY", "", "vestigon: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set\n", true},
      {"no server behind DISPLAY", ":8713", "vestigon: cannot open the display :8713\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun program;
    ASSERT_TRUE(program.Start(VESTIGON_PROGRAM, c.display));
    EXPECT_EQ(program.WaitForExit(), 1);
    const std::string output = program.Output();
    if (c.onlyLine) {
      EXPECT_EQ(output, c.expected);
    } else {
      EXPECT_NE(output.find(c.expected), std::string::npos) << output;
    }
  }
}

}  // namespace
