// sway_desk.cpp -- sway behind the compositor-neutral face: its tree for places, grim for pictures,
// wtype for keys, and the virtual-pointer client, whose device comes with its first motion and goes
// when the client ends, as a mouse plugged in and pulled out.
#include <map>
#include <memory>

#include "harness/compositor.h"
#include "harness/sway.h"

namespace harness {
namespace {

class SwayDesk : public Compositor {
 public:
  bool Start(int width, int height) override {
    width_ = width;
    height_ = height;
    return sway_.Start({width, height, 1}) && keyboard_.Start(sway_);
  }
  const std::string& Failure() const override { return sway_.Failure(); }
  std::string Log() const override { return sway_.Log(); }
  void Kill() const override { sway_.Kill(); }
  CompositorKind Kind() const override { return CompositorKind::Sway; }
  const std::string& WaylandDisplay() const override { return sway_.WaylandDisplay(); }
  const std::string& XDisplay() const override { return sway_.XDisplay(); }
  std::vector<std::string> ClientEnvironment(const std::vector<std::string>& add) const override {
    return sway_.ClientEnvironment(add);
  }
  std::optional<Image> Screenshot(const Rect& r) const override { return sway_.Screenshot(r); }

  std::optional<Placement> FindPicture() const override {
    const auto view = sway_.WaitForView(IsDisplay, 0);
    if (!view || !view->focused) return std::nullopt;
    return PlacementIn(*view, 1);
  }
  std::optional<Rect> FindQuestionBox() const override {
    const auto view = sway_.WaitForView(IsQuestionBox, 0);
    if (!view) return std::nullopt;
    return static_cast<const Rect&>(*view);
  }

  bool Keys(const std::vector<KeyStep>& steps) override {
    // wtype sends a modifier's state only as a modifier: Xwayland's clients read no other.
    static const std::map<std::string, std::string> kModifiers{{"Alt_L", "alt"}, {"Shift_L", "shift"}, {"Control_L", "ctrl"}};
    std::vector<std::string> args;
    for (const KeyStep& step : steps) {
      const auto modifier = kModifiers.find(step.key);
      if (modifier != kModifiers.end() && (step.kind == KeyStep::Press || step.kind == KeyStep::Release)) {
        args.insert(args.end(), {step.kind == KeyStep::Press ? "-M" : "-m", modifier->second});
        continue;
      }
      switch (step.kind) {
        case KeyStep::Press: args.insert(args.end(), {"-P", step.key}); break;
        case KeyStep::Release: args.insert(args.end(), {"-p", step.key}); break;
        case KeyStep::Tap: args.insert(args.end(), {"-k", step.key}); break;
        case KeyStep::Pause: args.insert(args.end(), {"-s", std::to_string(step.ms)}); break;
      }
    }
    return sway_.Keys(args);
  }

  std::string CannotClose() const override { return ""; }
  // As the close box does: the window is asked to close.
  bool CloseWindowsOf(pid_t pid) override { return sway_.Swaymsg({"[pid=" + std::to_string(pid) + "]", "kill"}).has_value(); }

  bool PlugPointer() override { return true; }  // the device comes with the first motion
  bool UnplugPointer() override {
    pointer_.reset();  // the client ends and its device goes
    return true;
  }
  bool MoveBy(int dx, int dy) override { return Pointer() && pointer_->MoveBy(dx, dy); }
  bool MoveTo(int x, int y) override { return Pointer() && pointer_->MoveTo(x, y); }
  bool Button(bool down) override { return Pointer() && pointer_->Send(down ? "down" : "up"); }

 private:
  bool Pointer() {
    if (pointer_) return true;
    pointer_ = std::make_unique<harness::Pointer>();
    return pointer_->Start(sway_);
  }

  Sway sway_;
  KeyboardPresence keyboard_;
  std::unique_ptr<harness::Pointer> pointer_;
};

}  // namespace

std::unique_ptr<Compositor> MakeSway() { return std::make_unique<SwayDesk>(); }

}  // namespace harness
