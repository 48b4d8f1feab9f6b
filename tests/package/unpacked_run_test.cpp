// The program as the package installs it, unpacked from the .deb and run on a private Xvfb.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <string>
#include <vector>

#include "harness/x_session.h"

namespace {

using harness::Reply;
using harness::ViewSession;
using harness::XServer;

constexpr const char* kAppId = VESTIGON_APP_ID;

// The unpacked program asking its question on a screen of its own.
void Launch(ViewSession& s, const std::vector<std::string>& env = {}) {
  ASSERT_NO_FATAL_FAILURE(s.Launch(640, 480, env, VESTIGON_UNPACKED_PROGRAM));
  // SDL draws the question box itself and gives it no window class.
  EXPECT_EQ(s.box.resClass, "");
}

// The window's _NET_WM_ICON: width, height, then ARGB pixels; empty when it has none.
std::vector<unsigned long> WindowIcon(const XServer& x, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> icon;
  const Atom property = XInternAtom(x.Connection(), "_NET_WM_ICON", False);
  if (XGetWindowProperty(x.Connection(), window, property, 0, 1 << 20, False, AnyPropertyType, &type, &format,
                         &count, &after, &data) == Success && data && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);  // Xlib hands format 32 as longs
    icon.assign(values, values + count);
  }
  if (data) XFree(data);
  return icon;
}

TEST(UnpackedPackage, QuestionHasTheCaptionAndCancelEndsWithZero) {
  ViewSession s;
  ASSERT_NO_FATAL_FAILURE(Launch(s));
  EXPECT_EQ(s.box.name, "Vestigon");
  ASSERT_TRUE(harness::AnswerQuestion(s.x, s.box, Reply::Cancel));
  EXPECT_EQ(s.program.WaitForExit(), 0);
  EXPECT_EQ(s.program.Output(), "");
}

// Answered No: the window's class is what task bars match to the desktop entry, unless the
// user chose another; it carries the built-in icon; Escape ends the program with 0.
TEST(UnpackedPackage, WindowHasTheApplicationClassAndIconAndEscapeEndsWithZero) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::string windowClass;
  };
  const Case cases[] = {
      {"default", {}, kAppId},
      {"the user's own class", {"SDL_VIDEO_X11_WMCLASS=org.example.Mine"}, "org.example.Mine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ViewSession s;
    ASSERT_NO_FATAL_FAILURE(Launch(s, c.env));
    // Keys count once the program has seen the focus, which shows as its mouse look pulling the
    // pointer back to the middle.
    ASSERT_NO_FATAL_FAILURE(s.Open(Reply::No, true, [](const harness::TopWindow& w) {
      return w.name == "Vestigon" && !w.resClass.empty();
    }));
    const harness::TopWindow& display = s.display;
    EXPECT_EQ(display.resClass, c.windowClass);

    const std::vector<unsigned long> icon = WindowIcon(s.x, display.id);
    ASSERT_GE(icon.size(), 2u) << "the window has no icon";
    const unsigned long width = icon[0], height = icon[1];
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(height, 64u);
    ASSERT_EQ(icon.size(), 2 + width * height);
    // The ground around the disc is transparent, its middle opaque. A pixel is 32 bits in a
    // long, and may come sign-extended.
    auto alpha = [&](unsigned long col, unsigned long row) { return (icon[2 + row * width + col] >> 24) & 0xff; };
    EXPECT_EQ(alpha(0, 0), 0u) << "corner";
    EXPECT_EQ(alpha(width / 2, height / 2), 255u) << "middle";

    ASSERT_TRUE(s.x.Key("Escape"));
    EXPECT_EQ(s.program.WaitForExit(), 0);
    EXPECT_EQ(s.program.Output(), "");
  }
}

}  // namespace
