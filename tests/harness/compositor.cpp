// compositor.cpp -- what the tiers share whatever the compositor: the seat read by a client of our
// own, pictures, and the program started and its question answered.
#include "harness/compositor.h"

#include <sstream>
#include <thread>

namespace harness {

std::unique_ptr<Compositor> MakeSway();
std::unique_ptr<Compositor> MakeMutter();

std::unique_ptr<Compositor> MakeCompositor(CompositorKind kind) {
  return kind == CompositorKind::Sway ? MakeSway() : MakeMutter();
}

std::optional<SeatCapabilities> ReadSeat(const Compositor& compositor) {
  const auto r = Run({VESTIGON_POINTER_TOOL, "seat"}, compositor.ClientEnvironment());
  if (!r || r->first != 0) return std::nullopt;
  SeatCapabilities seat;
  std::istringstream lines(r->second);
  for (std::string line; std::getline(lines, line);) {
    seat.pointer = seat.pointer || line == "pointer";
    seat.keyboard = seat.keyboard || line == "keyboard";
  }
  return seat;
}

Shot TakeShot(const Compositor& compositor, const Placement& p) {
  const auto image = compositor.Screenshot({p.left, p.top, Canvas::kWidth * p.scale, Canvas::kHeight * p.scale});
  return image ? Downsample(*image, p.pixelScale) : Shot{};
}

void DeskSession::Start(CompositorKind kind, Session session, bool pointerFirst, const std::vector<std::string>& add) {
  desk = MakeCompositor(kind);
  ASSERT_TRUE(desk->Start(1024, 768)) << NameOf(kind) << ": " << desk->Failure();
  // In the far corner, away from where any window opens.
  if (pointerFirst) {
    ASSERT_TRUE(desk->MoveTo(desk->Width() - 1, desk->Height() - 1));
  }
  std::vector<std::string> env{"ASAN_OPTIONS=detect_leaks=0"};  // Mesa and Xlib keep allocations
  if (session == Session::Xwayland) {
    env.push_back("DISPLAY=" + desk->XDisplay());
  } else {
    env.push_back("SDL_VIDEODRIVER=wayland");
  }
  env.insert(env.end(), add.begin(), add.end());
  ASSERT_TRUE(program.StartIn(desk->ClientEnvironment(env), VESTIGON_PROGRAM));
}

void DeskSession::Answer(bool fullScreen) {
  // Answered once it has settled: in its place and drawn the same in two looks.
  std::optional<Rect> box;
  std::optional<Rect> button;
  std::optional<Image> before;
  WaitUntil([&] {
    const auto now = desk->FindQuestionBox();
    const auto picture = now ? desk->Screenshot(*now) : std::nullopt;
    const bool same = picture && before && box == now && before->pixels == picture->pixels;
    box = now;
    before = picture;
    // A box that draws its own title bar (GTK's on mutter) is looked at below it: the first
    // band from the top that holds the three buttons alone.
    for (int cut = 0; same && !button && cut < picture->height / 2; ++cut) {
      Image below{picture->width, picture->height - cut,
                  std::vector<uint32_t>(picture->pixels.begin() + static_cast<long>(cut) * picture->width,
                                        picture->pixels.end())};
      button = ButtonFor(FindButtons(below), fullScreen ? Reply::Yes : Reply::No);
      if (button) button->y += cut;
    }
    if (!button) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return button.has_value();
  });
  ASSERT_TRUE(box) << "no question box; output: " << program.Output();
  ASSERT_TRUE(button) << "the question box's picture shows no three buttons; output: " << program.Output();
  const auto seat = ReadSeat(*desk);
  if (fullScreen && seat && !seat->pointer) {
    // Return gives the box's default, Yes: no pointer needed.
    ASSERT_TRUE(desk->Key("Return"));
  } else {
    ASSERT_TRUE(desk->ClickAt(box->x + button->CentreX(), box->y + button->CentreY()));
  }
  ASSERT_NO_FATAL_FAILURE(WaitForPicture(fullScreen));
}

void DeskSession::WaitForPicture(bool fullScreen) {
  const int width = desk->Width();
  const int height = desk->Height();
  const Placement full = PlacementIn({0, 0, width, height});
  std::optional<Placement> found;
  const bool shown = WaitUntil([&] {
    found = desk->FindPicture();
    const bool isFull = found && found->scale == full.scale && found->left == full.left && found->top == full.top;
    return found && isFull == fullScreen;
  });
  ASSERT_TRUE(shown) << "no " << (fullScreen ? "full-screen " : "windowed ") << "picture"
                     << (found ? " (one at scale " + std::to_string(found->scale) + ")" : "")
                     << "; output: " << program.Output();
  place = *found;
}

}  // namespace harness
