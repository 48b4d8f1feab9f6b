// vestigon.exe under Wine on an X server that can change modes (Xorg, dummy driver): Yes sets a real
// 320 x 240 mode through Wine's display settings, and Escape puts the desktop's mode back.
// Wine itself puts no mode back when a program dies: a killed program leaves the screen at
// 320 x 240 (Windows restores it), so only the program's own endings are tried here.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <unistd.h>

#include "harness/x_mode.h"
#include "support/screen_text.h"
#include "wine.h"

namespace {

constexpr harness::ModeSize kDesktop{1024, 768};
constexpr harness::ModeSize kOurs{320, 240};

class WineMode : public wine::WineTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "Xorg takes a configuration file by path only from root";
    ASSERT_NO_FATAL_FAILURE(WineTest::SetUp());
    ASSERT_TRUE(harness::StartDummyServer(x_, VESTIGON_XORG_DIR) && harness::ShownMode(x_.Connection()) == kDesktop)
        << "Xorg (dummy driver) did not start at 1024x768; see " << VESTIGON_XORG_DIR;
  }

  harness::XServer x_;
};

TEST_F(WineMode, YesSetsThe320x240ModeAndEscapePutsTheDesktopsBack) {
  wine::WineProgram s(x_);
  ASSERT_NO_FATAL_FAILURE(s.Ask());
  ASSERT_NO_FATAL_FAILURE(s.AnswerYesWithPointerAt(s.box.CentreX(), s.box.CentreY()));
  ASSERT_TRUE(harness::WaitForMode(x_, kOurs, wine::kWaitMs)) << "the mode never changed; output: " << s.program.Output();
  ASSERT_NO_FATAL_FAILURE(s.WaitForDisplay(false));
  ASSERT_NO_FATAL_FAILURE(wine::ExpectCoversScreen(s, 320, 240, 1));

  const harness::ViewState expected{1.5f, 18.5f, -160.0f, -80.0f};
  harness::HeadlessView view;
  ASSERT_TRUE(view.Ready());
  harness::Shot shot;
  const auto match = harness::WaitForFrame(s.x, s.place, view, {expected}, shot, 10000);
  ASSERT_TRUE(shot.ok) << "cannot read the screen";
  EXPECT_TRUE(match) << harness::Differences(*shot.frame, view.Draw(expected)) << " pixels differ, first "
                     << harness::FirstDifference(*shot.frame, view.Draw(expected)) << "; status line reads \""
                     << ReadLine(*shot.frame, 0) << "\"";

  ASSERT_TRUE(s.x.Key("Escape"));
  EXPECT_EQ(s.Exit(), 0);
  EXPECT_TRUE(harness::WaitForMode(x_, kDesktop, 5000))
      << "the desktop is left at " << harness::ShownMode(x_.Connection()).first << "x"
      << harness::ShownMode(x_.Connection()).second;
}

}  // namespace
