// x_session.cpp -- the real program on an X server: its question box answered, its display open.
#include "harness/x_session.h"

#include "canvas/canvas.h"
#include "support/screen_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace harness {

// Callers check the result's ok before they use its frame, since the screen may not be readable.
Shot TakeShot(const XServer& x, const Placement& p) {
  return Downsample(x.ReadScreen({p.left, p.top, Canvas::kWidth * p.scale, Canvas::kHeight * p.scale}),
                    p.pixelScale);
}

std::optional<std::pair<int, int>> ButtonPoint(const XServer& x, const TopWindow& box, Reply reply) {
  std::optional<Rect> button;
  // Each poll reads the screen again, as the box can be up before its buttons are drawn. The
  // assignment inside the condition keeps the last find, so button is still empty after a timeout.
  WaitUntil([&] { return (button = ButtonFor(FindButtons(x.ReadScreen(box)), reply)).has_value(); });
  if (!button) return std::nullopt;
  // The button's rectangle counts from the box's own corner: a box at (100, 80) with a button
  // centred at (40, 60) in it gives (140, 140).
  return std::make_pair(box.x + button->CentreX(), box.y + button->CentreY());
}

bool AnswerQuestion(const XServer& x, const TopWindow& box, Reply reply) {
  const int cx = box.x + box.width / 2;
  switch (reply) {
    case Reply::Return:
      // The pointer goes over the box first, because keys reach the window under it.
      return x.MovePointer(cx, box.y + 10) && x.Key("Return");
    case Reply::Escape:
      return x.MovePointer(cx, box.y + 10) && x.Key("Escape");
    case Reply::Yes:
    case Reply::No:
    case Reply::Cancel: {
      const auto point = ButtonPoint(x, box, reply);
      return point && x.Click(point->first, point->second);
    }
    case Reply::CloseBox:
      // True here means only that the request was sent; whether the box closed is for the caller
      // to see.
      x.SendCloseRequest(box.id);
      return true;
  }
  return false;
}

// A failed ASSERT returns from this function alone, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE. box is set only on success.
void XProgram::Ask(const std::string& path, const std::vector<std::string>& env, bool streamsClosed) {
  x.FocusFollowsPointer();
  std::vector<std::string> all = env;
  all.push_back(kSanitizerQuiet);
  ASSERT_TRUE(program.Start(path, x.Name(), all, streamsClosed));
  const auto found = x.WaitForWindow(XServer::IsQuestionBox);
  ASSERT_TRUE(found) << "no question box; output: " << program.Output();
  box = *found;
}

void XProgram::WaitForDisplay(bool pushOff, const WindowMatch& isDisplay, int timeoutMs) {
  const auto found = x.WaitForWindow(isDisplay, timeoutMs);
  ASSERT_TRUE(found) << "no display window; output: " << program.Output();
  display = *found;
  // Must come before OnScreen below, which works from place.
  place = PlacementIn(display);
  ASSERT_TRUE(x.WaitForFocus(display.id)) << "the display never got the input focus";
  const std::pair<int, int> centre = OnScreen(160, 120);
  if (pushOff) {
    // Off the centre by (7, 5), the pointer can meet the check below only by being moved back.
    // Without the push, a pointer already there passes at once.
    ASSERT_TRUE(x.MovePointer(centre.first + 7, centre.second + 5));
  }
  ASSERT_TRUE(WaitUntil([&] { return x.Pointer() == centre; })) << "the pointer never came to the centre";
}

void XProgram::Open(Reply reply, bool pushOff, const WindowMatch& isDisplay, int timeoutMs) {
  ASSERT_TRUE(AnswerQuestion(x, box, reply)) << "cannot answer the question box; output: " << program.Output();
  ASSERT_NO_FATAL_FAILURE(WaitForDisplay(pushOff, isDisplay, timeoutMs));
}

void XProgram::AnswerYesWithPointerAt(int px, int py) {
  ASSERT_TRUE(OverBox(px, py)) << "(" << px << ", " << py << ") is not over the question box";
  ASSERT_TRUE(x.MovePointer(px, py));
  ASSERT_TRUE(x.Key("Return"));
}

// The point comes back through `at` because ASSERT needs a void function; it is written only after
// the click succeeded.
void XProgram::ClickButton(Reply reply, std::pair<int, int>& at) const {
  const auto point = ButtonPoint(x, box, reply);
  ASSERT_TRUE(point) << "the question box shows no three buttons";
  ASSERT_TRUE(x.Click(point->first, point->second));
  at = *point;
}

ViewState XProgram::FirstSeenFrom(int px, int py) const {
  ViewState s;
  if (!OverDisplay(px, py)) return s;
  // The division drops the remainder: at scale 2 an offset of 321 gives yaw -160. A vertical
  // offset of 240 gives -120, which is clamped to -80.
  s.yaw = static_cast<float>(-((px - display.x) / place.scale));
  s.horizon = std::clamp(static_cast<float>(-((py - display.y) / place.scale)), -80.0f, 240.0f);
  return s;
}

std::optional<double> XProgram::ShownYaw() const {
  const Shot shot = TakeShot(x, place);
  return shot.ok ? StatusYaw(*shot.frame) : std::nullopt;
}

bool XProgram::MovePointerBy(int mx, int my) const {
  // The target is an absolute point, so the motion equals (mx, my) only when the pointer rests at
  // the centre beforehand.
  const auto [cx, cy] = OnScreen(160, 120);
  return x.Xdotool({"mousemove", std::to_string(cx + mx), std::to_string(cy + my)});
}

void XProgram::Look(HeadlessView& view, const PointerMove& m, ViewState& state, Shot& shot, bool& verticalLost) const {
  ViewState whole = state;
  whole.yaw = state.yaw - static_cast<float>(m.turn);
  whole.horizon = std::clamp(state.horizon + static_cast<float>(m.tilt), -80.0f, 240.0f);
  ViewState turnOnly = whole;
  turnOnly.horizon = state.horizon;
  // The order matters: index 0 is the whole move, and any other index is reported as verticalLost.
  // From horizon 235 a tilt of 10 gives 240 in the first, by the clamp, and 235 in the second.
  const std::vector<ViewState> outcomes{whole, turnOnly};
  std::optional<size_t> seen;
  for (int attempt = 0; attempt < 3 && !seen; ++attempt) {
    ASSERT_TRUE(MovePointerBy(m.mx, m.my));
    seen = WaitForFrame(x, place, view, outcomes, shot, 3000);
    if (!seen) {
      // Another attempt is right only if the move left no trace. The frame must still show the old
      // state, and the pointer must be back at the centre, or the next motion would have a
      // different length.
      ASSERT_EQ(Differences(*shot.frame, view.Draw(state)), 0)
          << "neither the state before " << Describe(state) << " nor after " << Describe(whole)
          << "; status line reads \"" << ReadLine(*shot.frame, 0) << "\"";
      ASSERT_EQ(x.Pointer(), OnScreen(160, 120)) << "the program stopped re-centring the pointer";
    }
  }
  ASSERT_TRUE(seen) << "the move was never seen";
  state = outcomes[*seen];
  verticalLost = *seen != 0;
}

void XProgram::HoldUntilStill(const std::string& key, int heldMs, Shot& still) const {
  ASSERT_TRUE(x.KeyDown(key));
  // The sleep may run longer than heldMs, so the distance covered is not exact.
  std::this_thread::sleep_for(std::chrono::milliseconds(heldMs));
  ASSERT_TRUE(x.KeyUp(key));
  still = WaitForStillFrame(x, place);
  ASSERT_TRUE(still.ok) << "the picture never came to rest";
}

void XProgram::TurnTo(double yaw, bool waitForFocus) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::optional<double> shown;
    WaitUntil([&] { return (shown = ShownYaw()).has_value(); });
    ASSERT_TRUE(shown) << "the status line cannot be read";
    if (*shown == yaw) break;
    // Yaw falls as the pointer goes right, one unit per display pixel. Shown -160, wanted -150,
    // scale 2: the move is -20, to the left, and adds 10.
    const int move = static_cast<int>(std::lround((*shown - yaw) * place.scale));
    ASSERT_TRUE(MovePointerBy(move, 0));
    // A timeout is not an error here: the next round reads the heading afresh and corrects what is
    // left. An unreadable line compares unequal to yaw.
    WaitUntil([&] { return ShownYaw() == yaw; }, 2000);
  }
  // Checks the fourth move too, after which the loop does not look again.
  ASSERT_EQ(ShownYaw(), yaw) << "the view never turned there";
  if (waitForFocus) {
    ASSERT_TRUE(WaitUntil([&] { return x.Pointer() == OnScreen(160, 120); }))
        << "the pointer never came back to the centre";
  }
}

// serverArgs is read here, so it must be filled in before the call.
void ViewSession::Launch(int width, int height, const std::vector<std::string>& env, const std::string& path) {
  ASSERT_TRUE(server.Start(width, height, serverArgs)) << "Xvfb did not start";
  ASSERT_NO_FATAL_FAILURE(Ask(path, env));
}

}  // namespace harness
