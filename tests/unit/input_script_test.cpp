#include <gtest/gtest.h>

#include "input_script.h"

namespace {

using Kind = HeadlessEvent::Kind;

// render_view's input script, as the web tier writes it: every form, and what is no event.
TEST(InputScript, EventsAndTheirTicks) {
  struct Case {
    const char* text;
    bool read;
    int32_t tick = 0;
    Kind kind = Kind::Close;
    int32_t key = 0, x = 0, y = 0;
  };
  const Case cases[] = {
      {"W+@1", true, 1, Kind::KeyDown, 'W', 0, 0},
      {"D-@12", true, 12, Kind::KeyUp, 'D', 0, 0},
      {"A+@0", true, 0, Kind::KeyDown, 'A', 0, 0},
      {"170,116@1", true, 1, Kind::PointerMove, 0, 170, 116},
      {"0,239@0", true, 0, Kind::PointerMove, 0, 0, 239},
      {"focus@3", true, 3, Kind::FocusChange, 0, 0, 0},
      {"w+@1", false},     // keys by their capital, as the game names them
      {"Q+@1", false},     // no walking key
      {"W@1", false},      // neither down nor up
      {"W+", false},       // no tick
      {"W+@", false},
      {"W+@-1", false},
      {"W+@1x", false},
      {"W=held", false},   // a form no test uses
      {"Esc+@1", false},
      {"170,@1", false},
      {",116@1", false},
      {"17a,116@1", false},
      {"blur@1", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScriptedEvent e;
    e.tick = -7;
    ASSERT_EQ(ParseScriptedEvent(c.text, e), c.read);
    if (!c.read) {
      EXPECT_EQ(e.tick, -7) << "left untouched";
      continue;
    }
    EXPECT_EQ(e.tick, c.tick);
    EXPECT_EQ(e.event.kind, c.kind);
    EXPECT_EQ(e.event.key, c.key);
    EXPECT_EQ(e.event.x, c.x);
    EXPECT_EQ(e.event.y, c.y);
  }
}

}  // namespace
