// The program as the package installs it, unpacked from the .deb and run on a private Xvfb.
#include <gtest/gtest.h>  // before Xlib, whose None and Bool are macros

#include <string>
#include <vector>

#include "x11/x11_harness.h"

namespace {

using x11::ProgramRun;
using x11::Reply;
using x11::TopWindow;
using x11::XServer;

constexpr const char* kAppId = VESTIGON_APP_ID;

// The question box carries the caption but not the program's window class (SDL draws it itself).
bool IsQuestion(const TopWindow& w) { return w.name == "Vestigon" && w.resClass.empty(); }

// Starts the unpacked program and waits for its question box.
void Launch(XServer& x, ProgramRun& program, TopWindow& box, const std::vector<std::string>& env = {}) {
  ASSERT_TRUE(x.Start(640, 480)) << "Xvfb did not start";
  // Sanitizer builds: the libraries SDL loads (Mesa, D-Bus, Xlib) keep allocations to the end.
  std::vector<std::string> all = env;
  all.push_back("ASAN_OPTIONS=detect_leaks=0");
  ASSERT_TRUE(program.Start(VESTIGON_UNPACKED_PROGRAM, x.Name(), all));
  const auto found = x.WaitForWindow(IsQuestion);
  ASSERT_TRUE(found) << "no question box; output: " << program.Output();
  box = *found;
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
  XServer x;
  ProgramRun program;
  TopWindow box;
  ASSERT_NO_FATAL_FAILURE(Launch(x, program, box));
  EXPECT_EQ(box.name, "Vestigon");
  ASSERT_TRUE(x11::AnswerQuestion(x, box, Reply::Cancel));
  EXPECT_EQ(program.WaitForExit(), 0);
  EXPECT_EQ(program.Output(), "");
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
    XServer x;
    ProgramRun program;
    TopWindow box;
    ASSERT_NO_FATAL_FAILURE(Launch(x, program, box, c.env));
    ASSERT_TRUE(x11::AnswerQuestion(x, box, Reply::No));
    const auto display = x.WaitForWindow([](const TopWindow& w) { return w.name == "Vestigon" && !w.resClass.empty(); });
    ASSERT_TRUE(display) << "no display window; output: " << program.Output();
    EXPECT_EQ(display->resClass, c.windowClass);

    const std::vector<unsigned long> icon = WindowIcon(x, display->id);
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

    ASSERT_TRUE(x.WaitForFocus(display->id)) << "the display never got the input focus";
    // Keys count once the program has seen the focus, which shows as its mouse look
    // pulling the pointer back to the middle.
    const std::pair<int, int> centre{display->x + display->width / 2, display->y + display->height / 2};
    ASSERT_TRUE(x.MovePointer(centre.first + 7, centre.second + 5));
    ASSERT_TRUE(x11::WaitUntil([&] { return x.Pointer() == centre; })) << "the pointer never came to the middle";
    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_EQ(program.Output(), "");
  }
}

}  // namespace
