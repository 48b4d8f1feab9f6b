/*
 * Checks which display driver is chosen from four environment variables, and the exact wording
 * when none can be chosen or a connection fails. A table gives the expected outcome by whether
 * each variable counts as set; the first test walks the larger space of set, empty and unset
 * values and looks up the row for each. The other tests cover what the table's fixed values cannot
 * reach: a Wayland socket given as a path, and the ConnectFailure messages. Variables are passed
 * in as plain values, so no test changes the process environment.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/driver_choice.h"

namespace {

const std::string kNeither = "vestigon: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set";
// Quotes the wayland-1 that the loop below passes as WAYLAND_DISPLAY, so the two must change
// together.
const std::string kNoRuntimeDir = "vestigon: cannot open the display wayland-1: XDG_RUNTIME_DIR is not set";

// The outcome for each of the 16 ways the four variables can be set or not; a variable set but
// empty must count as not set.
struct Row {
  bool driver, x11, wayland, runtimeDir;
  const char* chosen;
  const std::string& refusal;
};
const std::string kNone;

const Row kRows[] = {
    // SDL_VIDEODRIVER names the driver: SDL reads it itself, whatever else is set.
    {true, false, false, false, "", kNone},
    {true, false, false, true, "", kNone},
    {true, false, true, false, "", kNone},
    {true, false, true, true, "", kNone},
    {true, true, false, false, "", kNone},
    {true, true, false, true, "", kNone},
    {true, true, true, false, "", kNone},
    {true, true, true, true, "", kNone},
    // No window system named at all.
    {false, false, false, false, "", kNeither},
    {false, false, false, true, "", kNeither},
    // Wayland alone needs the runtime directory its socket is in.
    {false, false, true, false, "", kNoRuntimeDir},
    {false, false, true, true, "wayland", kNone},
    // X wherever DISPLAY is set, also beside a compositor.
    {false, true, false, false, "x11", kNone},
    {false, true, false, true, "x11", kNone},
    {false, true, true, false, "x11", kNone},
    {false, true, true, true, "x11", kNone},
};

enum class State { Set, Empty, Unset };

// Unset becomes a null pointer and Empty a valid pointer to "", so ChooseDriver meets both forms
// of a missing value.
const char* ValueOf(State s, const char* set) { return s == State::Set ? set : s == State::Empty ? "" : nullptr; }

TEST(DriverChoice, EveryCombinationOfTheFourVariablesSetEmptyOrUnset) {
  const State states[] = {State::Set, State::Empty, State::Unset};
  int checked = 0;
  for (const State driver : states) {
    for (const State x11 : states) {
      for (const State wayland : states) {
        for (const State runtimeDir : states) {
          const DisplayEnvironment env{ValueOf(driver, "x11"), ValueOf(x11, ":7"), ValueOf(wayland, "wayland-1"),
                                       ValueOf(runtimeDir, "/run/user/1000")};
          const Row* row = nullptr;
          for (const Row& r : kRows) {
            // Empty and Unset both compare as false here. With DISPLAY empty, WAYLAND_DISPLAY set
            // and the other two unset, the row is {false, false, true, false}, which expects the
            // missing runtime directory message.
            if (r.driver == (driver == State::Set) && r.x11 == (x11 == State::Set) &&
                r.wayland == (wayland == State::Set) && r.runtimeDir == (runtimeDir == State::Set)) {
              row = &r;
            }
          }
          // Stops the test if a row was removed from the table, before the null pointer is
          // dereferenced below.
          ASSERT_NE(row, nullptr);
          const DriverChoice choice = ChooseDriver(env);
          const auto name = [](State s) { return s == State::Set ? "set" : s == State::Empty ? "empty" : "unset"; };
          SCOPED_TRACE(std::string("SDL_VIDEODRIVER ") + name(driver) + ", DISPLAY " + name(x11) +
                       ", WAYLAND_DISPLAY " + name(wayland) + ", XDG_RUNTIME_DIR " + name(runtimeDir));
          EXPECT_EQ(choice.driver, row->chosen);
          EXPECT_EQ(choice.refusal, row->refusal);
          ++checked;
        }
      }
    }
  }
  // Three states for each of four variables: 3 * 3 * 3 * 3 = 81.
  EXPECT_EQ(checked, 81);
}

// The same combination with the bare name wayland-1 is refused in the table; only the form of the
// value differs here.
TEST(DriverChoice, AWaylandSocketGivenByItsFullPathNeedsNoRuntimeDirectory) {
  const DriverChoice choice = ChooseDriver({nullptr, nullptr, "/tmp/sway/wayland-1", nullptr});
  EXPECT_EQ(choice.driver, "wayland");
  EXPECT_EQ(choice.refusal, "");
}

// DISPLAY is named ahead of WAYLAND_DISPLAY, and an empty DISPLAY gives way to it. With
// SDL_VIDEODRIVER set, the message carries the passed reason instead, even though DISPLAY is :7.
TEST(DriverChoice, AFailedConnectionNamesTheDisplayOrSaysSDLsReason) {
  EXPECT_EQ(ConnectFailure({nullptr, ":7", "wayland-1", nullptr}, "busy"), "vestigon: cannot open the display :7");
  EXPECT_EQ(ConnectFailure({nullptr, "", "wayland-1", "/run"}, "busy"),
            "vestigon: cannot open the display wayland-1");
  EXPECT_EQ(ConnectFailure({"wayland", ":7", nullptr, nullptr}, "no compositor"),
            "vestigon: cannot open a display: no compositor");
}

}  // namespace
