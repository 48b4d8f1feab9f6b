// compositor.cpp -- what the tiers share whatever the compositor: the seat read by a client of our
// own, pictures, and the program started and its question answered.
#include "harness/compositor.h"

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "canvas/font.h"

namespace harness {

// Runs the program on a headless compositor and finds its windows by looking at screenshots.
// SessionCompositor gives each compositor a private directory, bus and process group, all ended by
// its destructor; LineTool talks to a helper process over two pipes. FindChange finds the question
// box as what differs from the kept empty desktop, and FindPictureOn finds the display by its
// status line. DeskSession joins these and needs its order kept: Start, then Answer, which ends in
// WaitForPicture and so leaves `place` set.
std::unique_ptr<Compositor> MakeSway();
std::unique_ptr<Compositor> MakeMutter();
std::unique_ptr<Compositor> MakeKWin();

std::unique_ptr<Compositor> MakeCompositor(CompositorKind kind) {
  switch (kind) {
    case CompositorKind::Sway: return MakeSway();
    case CompositorKind::Mutter: return MakeMutter();
    case CompositorKind::KWin: return MakeKWin();
  }
  // Reached only by a value outside the enum, since each of the three kinds returns above.
  return nullptr;
}

const std::vector<std::string> kSystemPath{"PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"};

std::string FirstMatch(const std::string& pattern) {
  // Zeroed so that globfree has a valid structure to work on whatever glob returned. With no flags
  // glob sorts its matches, so the first is the first in sorted order.
  glob_t found{};
  std::string first;
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) first = found.gl_pathv[0];
  globfree(&found);
  return first;
}

// Written under another name and then renamed, which is atomic within a directory: ReadBus sees no
// file or the whole address, never half a line. The closing semicolon lets the caller's script
// follow directly.
const std::string SessionCompositor::kTellBus =
    "echo \"$DBUS_SESSION_BUS_ADDRESS\" > \"$XDG_RUNTIME_DIR/bus.tmp\" && mv \"$XDG_RUNTIME_DIR/bus.tmp\" "
    "\"$XDG_RUNTIME_DIR/bus\"; ";

// The processes go first and the directory last, since they may still write to it while they run.
// In all it waits about five seconds at most before SIGKILL.
SessionCompositor::~SessionCompositor() {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);  // the session: its bus, the compositor and its Xwayland
    WaitExit(pid_, 3000);
    // The session's first process may end before the others do: whatever is left of its group.
    WaitUntil([&] { return kill(-pid_, 0) != 0; }, 2000);
    kill(-pid_, SIGKILL);
  }
  if (!dir_.empty()) {
    // The overload that takes an error code reports failure without throwing, which a destructor
    // must not do.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

bool SessionCompositor::MakeDirectories() {
  std::string pattern = "/tmp/vestigon_" + name_ + "_XXXXXX";
  if (!mkdtemp(pattern.data())) return Fail("cannot make a directory in /tmp");
  // Set only once mkdtemp has replaced the Xs in the pattern, so the destructor never removes a
  // directory that was not made here.
  dir_ = pattern;
  runDir_ = dir_ + "/run";
  // Mode 0700 because a runtime directory has to belong to its user alone.
  if (mkdir(runDir_.c_str(), 0700) != 0) return Fail("cannot make " + title_ + "'s runtime directory");
  return true;
}

bool SessionCompositor::StartSession(const std::string& script, const std::vector<std::string>& args,
                                     const std::vector<std::string>& env) {
  // The shell takes the first of `args` as $0 and the second as $1, so a script has to count its
  // arguments from zero.
  std::vector<std::string> argv{"dbus-run-session", "--", "sh", "-c", script};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> vars = kSystemPath;
  vars.insert(vars.end(), {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + runDir_, "XDG_CONFIG_HOME=" + dir_ + "/config",
                           "XDG_STATE_HOME=" + dir_ + "/state"});
  vars.insert(vars.end(), env.begin(), env.end());
  // Later signals go to -pid_, so this process has to lead a group that holds the whole session.
  pid_ = Spawn(argv, vars, true, dir_ + "/" + name_ + ".log");
  return pid_ > 0 || Fail("cannot start " + title_);
}

// Can be called again and again while the session starts: with no file yet, the address stays
// empty and the answer is false.
bool SessionCompositor::ReadBus() {
  std::ifstream bus(runDir_ + "/bus");
  std::getline(bus, busAddress_);
  return !busAddress_.empty();
}

// waylandDisplay_ has to be set before this is asked: with an empty name the path is the runtime
// directory itself, which exists.
bool SessionCompositor::HasSocket() const {
  struct stat s{};
  return stat((runDir_ + "/" + waylandDisplay_).c_str(), &s) == 0;
}

bool SessionCompositor::WaitForXwayland() {
  if (WaitUntil([&] {
        // xhost has to connect to do its work, so exit code 0 shows a server that answers, not
        // merely a socket that exists. Each try gets two seconds.
        const auto r = Run({"xhost"}, ClientEnvironment({"DISPLAY=" + xDisplay_}), 2000);
        return r && r->first == 0;
      })) {
    return true;
  }
  return Fail(title_ + "'s Xwayland " + xDisplay_ + " never answered");
}

bool SessionCompositor::WaitForBackground() {
  // The assignment inside the condition is meant: the shot that ends the wait is the one kept.
  // Call it before the program starts, or its box would become part of the background and
  // FindQuestionBox would see no change.
  return WaitUntil([&] { return (background_ = Screenshot({0, 0, width_, height_})).has_value(); });
}

std::optional<Image> SessionCompositor::CropShot(const std::string& path, const Rect& r) const {
  const auto whole = ReadPpmImage(path);
  if (!whole) return std::nullopt;
  Image part = Crop(*whole, r);
  if (part.pixels.empty()) return std::nullopt;
  return part;
}

std::vector<std::string> SessionCompositor::ClientEnvironment(const std::vector<std::string>& add) const {
  std::vector<std::string> vars{"WAYLAND_DISPLAY=" + waylandDisplay_, "XDG_RUNTIME_DIR=" + runDir_,
                                "DBUS_SESSION_BUS_ADDRESS=" + busAddress_};
  if (!xAuthority_.empty()) vars.push_back("XAUTHORITY=" + xAuthority_);
  vars.insert(vars.end(), add.begin(), add.end());
  // DISPLAY is dropped but not set again here: a client gets one only through `add`, so it cannot
  // end up on the caller's own X server.
  std::vector<std::string> drop{"DISPLAY",         "WAYLAND_DISPLAY",          "XDG_RUNTIME_DIR", "SWAYSOCK",
                                "SDL_VIDEODRIVER", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"};
  // Whatever `add` sets is dropped from the inherited environment first, so no name comes twice.
  // "ASAN_OPTIONS=detect_leaks=0" is cut at its first equals sign and drops ASAN_OPTIONS.
  for (const auto& a : add) drop.push_back(a.substr(0, a.find('=')));
  return Environment(drop, vars);
}

std::optional<Placement> SessionCompositor::FindPicture() const {
  const auto screen = Screenshot({0, 0, width_, height_});
  return screen ? FindPictureOn(*screen) : std::nullopt;
}

std::optional<Rect> SessionCompositor::FindQuestionBox() const {
  const auto screen = Screenshot({0, 0, width_, height_});
  // Without the kept background there is nothing to compare with, so no box is reported.
  if (!screen || !background_) return std::nullopt;
  return FindChange(*screen, *background_, least_);
}

bool LineTool::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool readyLine) {
  int toTool[2];
  int fromTool[2];
  // Close-on-exec keeps the parent's ends out of the tool. Were it to inherit the write end of its
  // own input, closing `in_` would never give it end of input. The copies made by dup2 as 0 and 1
  // do stay open.
  if (pipe2(toTool, O_CLOEXEC) != 0) return false;
  if (pipe2(fromTool, O_CLOEXEC) != 0) {
    close(toTool[0]);
    close(toTool[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toTool[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromTool[1], 1);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawn does not search PATH, so argv[0] has to be a path to the tool. On failure the pid
  // is not to be relied on, hence the -1.
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the tool's ends. With its own copy of the output's write end open,
  // ReadAnswer would not see the end of file when the tool dies.
  close(toTool[0]);
  close(fromTool[1]);
  in_ = toTool[1];
  out_ = fromTool[0];
  if (pid_ > 0 && (!readyLine || ReadAnswer().rfind("ok", 0) == 0)) return true;
  End();
  return false;
}

// May be called twice, as after a failed Start and then from the destructor: the descriptors and
// the pid are reset to -1, and a second call does nothing.
void LineTool::End() {
  if (in_ >= 0) close(in_);  // end of input ends it
  if (out_ >= 0) close(out_);
  in_ = out_ = -1;
  if (pid_ > 0 && !WaitExit(pid_, 2000)) harness::Stop(pid_, SIGKILL, 1000);
  pid_ = -1;
}

std::string LineTool::Send(const std::string& step) {
  const std::string line = step + "\n";
  // A short write counts as a lost tool too. The reply keeps the "error WHY" form, so callers need
  // no separate case for it.
  if (in_ < 0 || write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "error gone";
  return ReadAnswer();
}

// Returns the line without its newline. At the deadline or at end of file it returns what has come
// so far, perhaps nothing, which does not compare equal to "ok".
std::string LineTool::ReadAnswer() {
  std::string answer;
  pollfd p{out_, POLLIN, 0};
  const auto end = Clock::now() + std::chrono::milliseconds(kWaitMs);
  while (answer.find('\n') == std::string::npos && Clock::now() < end) {
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    // One byte at a time, so nothing after the newline is taken from the pipe and lost to the next
    // answer.
    if (read(out_, &c, 1) != 1) break;
    answer += c;
  }
  return answer.substr(0, answer.find('\n'));
}

// Binary PPM (P6, maxval 255), as the tools write it.
std::optional<Image> ReadPpmImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Image image;
  if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
  // Exactly one whitespace byte parts the header from the pixels. Skipping more could swallow a
  // first pixel whose value happens to be that of a space or newline.
  in.get();
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  std::vector<unsigned char> rgb(count * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return std::nullopt;
  image.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // Red goes in the lowest byte and alpha is full: the bytes 1, 2, 3 become 0xFF030201.
    image.pixels[i] = rgb[3 * i] | (uint32_t{rgb[3 * i + 1]} << 8) | (uint32_t{rgb[3 * i + 2]} << 16) | (255u << 24);
  }
  return image;
}

Image Crop(const Image& image, const Rect& r) {
  Image out;
  // All or nothing: a rectangle that reaches one pixel outside gives an image without pixels,
  // which callers test by pixels.empty(), rather than a clipped one.
  if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 || r.x + r.width > image.width ||
      r.y + r.height > image.height) {
    return out;
  }
  out.width = r.width;
  out.height = r.height;
  out.pixels.reserve(static_cast<size_t>(r.width) * static_cast<size_t>(r.height));
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) out.pixels.push_back(image.At(x, y));
  }
  return out;
}

namespace {

// Where the status line's leftmost ink is in a frame, in display pixels: the top of the left
// stroke of the "F" it starts with, drawn at the picture's corner.
std::pair<int, int> FirstInk() {
  // Columns outside, rows inside: the leftmost ink and, in that column, the topmost. FindPictureOn
  // scans the screen in the same order, so both meet the same point of the letter. Bit 0x80 is the
  // glyph's left column.
  for (int gx = 0; gx < kGlyphWidth; ++gx) {
    for (int gy = 0; gy < kGlyphHeight; ++gy) {
      if (GlyphRow('F', gy) & (0x80 >> gx)) return {gx, gy};
    }
  }
  return {0, 0};
}

constexpr uint32_t kWhite = 0x00FFFFFFu;

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

}  // namespace

// The picture is whole blocks of one colour, its status line white ink from its corner: the
// leftmost white pixel of a picture is the "F"'s, and the factor is the one whose blocks are even
// and whose status line reads. A decoration's white (a title's letters) is passed over.
std::optional<Placement> FindPictureOn(const Image& screen) {
  static const std::pair<int, int> ink = FirstInk();
  int tried = 0;
  for (int x = 0; x < screen.width; ++x) {
    for (int y = 0; y < screen.height; ++y) {
      // The mask leaves alpha out of the comparison.
      if ((screen.At(x, y) & kWhite) != kWhite) continue;
      for (int scale = 1; scale <= 8; ++scale) {
        // Steps back from the ink to the picture's corner. Were the ink at {1, 2}, a white pixel
        // at 103, 54 and scale 2 would give the corner 101, 50.
        const Placement p{x - ink.first * scale, y - ink.second * scale, scale, scale};
        const Image part = Crop(screen, {p.left, p.top, Canvas::kWidth * scale, Canvas::kHeight * scale});
        // A corner off the screen, or a picture too large for it at this scale, is no candidate.
        if (part.pixels.empty()) continue;
        const Shot shot = Downsample(part, scale);
        if (shot.ok && shot.uneven == 0 && StatusYaw(*shot.frame)) return p;
      }
      // Counts columns whose topmost white pixel fitted no scale. Giving up at 16 bounds the work
      // on a screen with much white, where each column costs up to eight crops.
      if (++tried == 16) return std::nullopt;
      break;  // the rest of this column is the same letter's
    }
  }
  return std::nullopt;
}

std::optional<Rect> FindChange(const Image& screen, const Image& background, int least) {
  if (screen.width != background.width || screen.height != background.height) return std::nullopt;
  // The bounds start inside out, so the first differing pixel sets all four, and a `right` still
  // at -1 means nothing differed.
  int left = screen.width, top = screen.height, right = -1, bottom = -1;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const uint32_t a = screen.At(x, y);
      const uint32_t b = background.At(x, y);
      int most = 0;
      // The largest difference of the three colour channels decides, not their sum: with `least`
      // 10, differences of 4, 10 and 9 are passed over, while 0, 11 and 0 count.
      for (int shift : {0, 8, 16}) most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
      if (most <= least) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return std::nullopt;
  // Both edges are inclusive, hence the 1: columns 3 to 5 are 3 wide.
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

std::optional<SeatCapabilities> ReadSeat(const Compositor& compositor) {
  const auto r = Run({VESTIGON_POINTER_TOOL, "seat"}, compositor.ClientEnvironment());
  // Nothing means the seat could not be read, which is not the same as a seat with neither device:
  // Answer presses Return only when it knows there is no pointer.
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
  // The rectangle is asked for in layout pixels, by `scale`, but the image is reduced by
  // `pixelScale`, the factor of the pixels that come back.
  const auto image = compositor.Screenshot({p.left, p.top, Canvas::kWidth * p.scale, Canvas::kHeight * p.scale});
  return image ? Downsample(*image, p.pixelScale) : Shot{};
}

void DeskSession::Start(CompositorKind kind, Session session, bool pointerFirst, const std::vector<std::string>& add) {
  desk = MakeCompositor(kind);
  ASSERT_TRUE(desk->Start(1024, 768)) << NameOf(kind) << ": " << desk->Failure();
  // In the far corner, away from where any window opens.
  if (pointerFirst) {
    // On this output that is 1023, 767, the last pixel inside.
    ASSERT_TRUE(desk->MoveTo(desk->Width() - 1, desk->Height() - 1));
  }
  std::vector<std::string> env{"ASAN_OPTIONS=detect_leaks=0"};  // Mesa and Xlib keep allocations
  // The session is chosen by one variable: an X display for Xwayland, or SDL's Wayland driver by
  // name.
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
    // The first look is never `same`, having nothing before it, so at least two are needed. A box
    // that moves or redraws in between starts the comparison afresh.
    const bool same = picture && before && box == now && before->pixels == picture->pixels;
    box = now;
    before = picture;
    // A box that draws its own title bar (GTK's on mutter) is looked at below it: the first
    // band from the top that holds the three buttons alone.
    for (int cut = 0; same && !button && cut < picture->height / 2; ++cut) {
      // Cuts rows off the top one at a time, up to half the height, until the rest shows the three
      // buttons and no title bar button among them.
      Image below{picture->width, picture->height - cut,
                  std::vector<uint32_t>(picture->pixels.begin() + static_cast<long>(cut) * picture->width,
                                        picture->pixels.end())};
      button = ButtonFor(FindButtons(below), fullScreen ? Reply::Yes : Reply::No);
      // Back from the cut image to the box: a button at y 90 below a cut of 30 is at 120.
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
    // The button is relative to the box and the box to the screen, so the two are added for the
    // click.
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
    // Full screen means the very scale and corner PlacementIn gives for the whole output. A
    // picture 320 x 240 on 1024 x 768 fits 3 times.
    const bool isFull = found && found->scale == full.scale && found->left == full.left && found->top == full.top;
    // A picture of the wrong sort does not end the wait, so one still changing its size gets time
    // to do so. The last one found is kept for the message below.
    return found && isFull == fullScreen;
  });
  ASSERT_TRUE(shown) << "no " << (fullScreen ? "full-screen " : "windowed ") << "picture"
                     << (found ? " (one at scale " + std::to_string(found->scale) + ")" : "")
                     << "; output: " << program.Output();
  place = *found;
}

}  // namespace harness
