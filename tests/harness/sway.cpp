// sway.cpp -- the real program on a private headless sway run as nobody.
#include "harness/sway.h"

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace harness {
namespace {

using Json = nlohmann::json;

// A missing key or a value of another type reads as 0 here and as empty text in Text, so the tree
// walk needs no checks of its own. An Xwayland window, for one, has null as its app_id.
int Int(const Json& node, const char* key) {
  const auto it = node.find(key);
  return it != node.end() && it->is_number() ? it->get<int>() : 0;
}
std::string Text(const Json& node, const char* key) {
  const auto it = node.find(key);
  return it != node.end() && it->is_string() ? it->get<std::string>() : "";
}

// Walks the tree depth first, so views come out in tree order, which decides the one WaitForView
// picks when several match.
void CollectViews(const Json& node, std::vector<View>& out) {
  const std::string type = Text(node, "type");
  const auto rect = node.find("rect");
  const auto inner = node.find("window_rect");
  // sway gives a pid to windows only, so containers that merely group others are passed over,
  // though their children are still visited.
  if ((type == "con" || type == "floating_con") && node.contains("pid") && rect != node.end() &&
      inner != node.end()) {
    View v;
    v.name = Text(node, "name");
    v.pid = Int(node, "pid");
    v.appId = Text(node, "app_id");
    if (const auto props = node.find("window_properties"); props != node.end()) v.xClass = Text(*props, "class");
    // window_rect is relative to rect and leaves out the borders: a container at x 100 with an
    // inner x of 2 has its content at 102. Screenshots and clicks both rely on this being the
    // content's place in the layout.
    v.x = Int(*rect, "x") + Int(*inner, "x");
    v.y = Int(*rect, "y") + Int(*inner, "y");
    v.width = Int(*inner, "width");
    v.height = Int(*inner, "height");
    v.focused = node.value("focused", false);
    v.fullScreen = Int(node, "fullscreen_mode") != 0;
    out.push_back(v);
  }
  // Floating windows hang in a list of their own; the config below floats the program's display,
  // so without the second list it would never be found.
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto list = node.find(children);
    if (list == node.end() || !list->is_array()) continue;
    for (const Json& child : *list) CollectViews(child, out);
  }
}

// grim's binary PPM (P6, maxval 255).
std::optional<Image> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Image image;
  if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
  in.get();  // the one blank after the header
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  std::vector<unsigned char> rgb(count * 3);
  // A file cut short fails here, so no half-filled image gets out.
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return std::nullopt;
  image.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    // Red goes in the lowest byte and alpha is set to full: the bytes 0x10, 0x20, 0x30 become
    // 0xFF302010. The canvas keeps its colours in the same order, so the two compare directly.
    image.pixels[i] = rgb[3 * i] | (uint32_t{rgb[3 * i + 1]} << 8) | (uint32_t{rgb[3 * i + 2]} << 16) | (255u << 24);
  }
  return image;
}

// A cursor theme whose pointers are one transparent pixel, in `dir`/vestigon-blank: the compositor
// draws pointers into the picture it hands to grim, and a system pointer over the program's
// picture would hide the pixels the tests compare. Xcursor file: header, one table entry, one image.
constexpr const char* kBlankCursorTheme = "vestigon-blank";

bool MakeBlankCursorTheme(const std::string& dir) {
  const std::string cursors = dir + "/" + kBlankCursorTheme + "/cursors";
  std::error_code error;
  std::filesystem::create_directories(cursors, error);
  if (error) return false;
  const uint32_t kImage = 0xfffd0002u;
  // The image begins at byte 28: 16 bytes of header and 12 for the one table entry. Its own header
  // is nine words, hence 36. The nominal size, 24, is the one the sway config and the clients'
  // XCURSOR_SIZE ask for.
  const uint32_t words[] = {
      0x72756358u, 16, 0x10000, 1,       // "Xcur", header size, version, table entries
      kImage, 24, 28,                    // table: type, nominal size, position
      36, kImage, 24, 1, 1, 1, 0, 0, 0,  // image header: size, type, nominal size, version, 1 x 1, hot spot, delay
      0x00000000u};                      // one ARGB pixel, fully transparent
  // The names the program's toolkits and the compositor ask for.
  for (const char* name : {"left_ptr", "default", "arrow", "top_left_arrow", "pointer", "hand2", "text", "xterm"}) {
    std::ofstream out(cursors + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(words), sizeof words);  // little-endian, as Xcursor files are
    if (!out) return false;
  }
  std::filesystem::permissions(dir, std::filesystem::perms::all, std::filesystem::perm_options::add, error);
  return true;
}

}  // namespace

// Parsing is told not to throw: text that is not JSON gives no views, and a caller that polls
// simply asks again.
std::vector<View> ViewsInTree(const std::string& json) {
  std::vector<View> views;
  const Json tree = Json::parse(json, nullptr, false);
  if (!tree.is_discarded()) CollectViews(tree, views);
  return views;
}

// The directory goes last, as the sockets and logs of both sway and the bus are in it. Each step
// copes with a Start that stopped half way.
Sway::~Sway() {
  if (pid_ > 0) {
    harness::Stop(pid_, SIGTERM, 3000);  // sway ends its Xwayland itself
    // The guard on pid_ matters here too: a negated 0 would signal the test's own process group.
    kill(-pid_, SIGKILL);                // whatever of its process group is left: Xwayland, the exec'd shell
  }
  harness::Stop(busPid_, SIGTERM);
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

// Always returns false, so that Start can fail in one statement. What sway logged about
// allocations is added to the reason, since it is often the real cause.
bool Sway::Fail(const std::string& why) {
  failure_ = why;
  const std::string trouble = Trouble();
  if (!trouble.empty()) failure_ += "; " + trouble;
  return false;
}

// Returns the first log line that tells of a failed allocation, or nothing. The log is read afresh
// at each call, so later trouble shows up too.
std::string Sway::Trouble() const {
  std::istringstream log(Log());
  for (std::string line; std::getline(log, line);) {
    if (line.find("Failed to allocate") != std::string::npos) return "sway's log: " + line;
  }
  return "";
}

// The program runs as this process's user and starts zenity, which asks the session bus for its
// settings and warns on the program's stderr when there is none: a bus of that user's own.
bool Sway::StartBus() {
  const std::string socket = runDir_ + "/bus";
  busAddress_ = "unix:path=" + socket;
  busPid_ = Spawn({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + busAddress_}, kSystemPath,
                  false, dir_ + "/bus.log");
  // The wait ends when the socket appears or the daemon exits, so that a dead daemon does not use
  // up the whole timeout; the last check tells the two apart.
  return busPid_ > 0 && WaitUntil([&] {
           struct stat s{};
           return stat(socket.c_str(), &s) == 0 || WaitExit(busPid_, 0).has_value();
         }) &&
         !WaitExit(busPid_, 0).has_value();
}

// The steps build on each other: directory and config, then sway, then its sockets, then access to
// Xwayland, then the bus, and a capture as the final proof. Every failure goes through Fail, and
// whatever was started by then is left to the destructor.
bool Sway::Start(const SwayOptions& options) {
  options_ = options;
  // Without a writable /dev/shm sway has no buffers or keymaps and grim no captures: nothing works,
  // and a wait for a window would fail for reasons it cannot give.
  const auto shm = Run(AsNobody({"sh", "-c", "f=$(mktemp /dev/shm/vestigon_XXXXXX) && rm -f \"$f\""}), kSystemPath);
  if (!shm || shm->first != 0) return Fail("user nobody cannot write /dev/shm (mount a tmpfs there)");
  char dir[] = "/tmp/vestigon_sway_XXXXXX";
  if (!mkdtemp(dir)) return Fail("cannot make a directory in /tmp");
  dir_ = dir;
  // mkdtemp opens the directory to its owner alone, but nobody has to pass through it to reach the
  // config, the cursor theme and the runtime directory.
  chmod(dir_.c_str(), 0755);
  runDir_ = dir_ + "/run";
  // A runtime directory has to belong to its user and be closed to others, so this one is handed
  // to nobody; giving a directory away takes root.
  if (mkdir(runDir_.c_str(), 0700) != 0 || chown(runDir_.c_str(), kNobody, kNobody) != 0) {
    return Fail("cannot make sway's runtime directory");
  }
  if (!MakeBlankCursorTheme(dir_ + "/icons")) return Fail("cannot make the blank cursor theme");
  const std::string config = dir_ + "/config";
  {
    // The stream lives in a block of its own, so the file is flushed and closed before sway reads
    // it.
    std::ofstream out(config);
    out << "output HEADLESS-1 mode " << options.width << "x" << options.height << " position 0 0 scale "
        << options.scale << "\n"
        << "xwayland force\n"
        // With only a virtual pointer sway makes no seat configuration of its own and then
        // ignores every pointer lock; a fallback seat configuration makes one.
        << "seat seat0 fallback true\n"
        << "seat seat0 xcursor_theme " << kBlankCursorTheme << " 24\n"
        // The display floats, so a window keeps its own size; question boxes float as dialogs.
        << "for_window [app_id=\"^" << VESTIGON_APP_ID << "$\"] floating enable\n"
        << "for_window [class=\"^" << VESTIGON_APP_ID << "$\"] floating enable\n"
        // Xwayland's display name, for the test to find.
        << "exec sh -c 'echo \"$DISPLAY\" > \"$XDG_RUNTIME_DIR/x-display\"'\n";
  }
  chmod(config.c_str(), 0644);
  std::vector<std::string> env = kSystemPath;
  // The headless backend needs no screen, the second WLR setting lets sway start with no input
  // devices, and pixman draws in software, so no graphics card is needed.
  env.insert(env.end(), {"HOME=" + dir_, "XDG_RUNTIME_DIR=" + runDir_, "XCURSOR_PATH=" + dir_ + "/icons",
                         "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
  // The destructor signals -pid_, which reaches sway's children only when sway leads a process
  // group of its own.
  pid_ = Spawn(AsNobody({"sway", "-c", config}), env, true, dir_ + "/sway.log");
  if (pid_ <= 0) return Fail("cannot start sway");

  const bool up = WaitUntil([&] {
    if (WaitExit(pid_, 0)) return true;  // ended: give up at once
    // The pattern ends at the digit, so it matches wayland-1 but not the wayland-1.lock beside it.
    // All three names are looked up again each round, since they appear at different times.
    waylandDisplay_ = FirstMatch(runDir_ + "/wayland-[0-9]");
    swaySocket_ = FirstMatch(runDir_ + "/sway-ipc.*.sock");
    std::ifstream in(runDir_ + "/x-display");
    std::getline(in, xDisplay_);
    return !waylandDisplay_.empty() && !swaySocket_.empty() && !xDisplay_.empty();
  });
  // `up` is also true when sway has ended early, so the names themselves have to be checked.
  if (!up || waylandDisplay_.empty() || swaySocket_.empty() || xDisplay_.empty()) {
    return Fail("sway did not come up with its sockets and Xwayland:\n" + Log());
  }
  // Clients look the bare name, such as wayland-1, up under XDG_RUNTIME_DIR. The full path was
  // needed only to find the socket.
  waylandDisplay_ = std::filesystem::path(waylandDisplay_).filename();
  // Xwayland may still be starting: xhost fails until it answers.
  if (!WaitUntil([&] {
        // Run as nobody, the user Xwayland belongs to and whom it already lets in; the grant then
        // admits clients run by root.
        const auto r = Run(AsNobody({"xhost", "+si:localuser:root"}), {"PATH=/usr/bin:/bin", "DISPLAY=" + xDisplay_}, 2000);
        return r && r->first == 0;
      })) {
    return Fail("Xwayland never let root's clients in");
  }
  if (!StartBus()) return Fail("the session bus did not start: " + ReadText(dir_ + "/bus.log"));
  // One pixel is enough to try the whole way from grim to a parsed image. The log is looked at
  // after it, so that an allocation that failed during the capture counts as well.
  if (!Screenshot({0, 0, 1, 1})) return Fail("grim cannot capture the output");
  if (!Trouble().empty()) return Fail("sway cannot work here");
  return true;
}

// Ends sway alone and at once, with no chance to tidy up. pid_ is kept, so the destructor still
// clears the rest of the group and the directory.
void Sway::Kill() const {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

std::string Sway::Log() const { return ReadText(dir_ + "/sway.log"); }

// Points a client at this sway, its bus and the blank pointers, and then adds the caller's
// settings.
std::vector<std::string> Sway::ClientEnvironment(const std::vector<std::string>& add) const {
  std::vector<std::string> vars{"WAYLAND_DISPLAY=" + waylandDisplay_,
                                "XDG_RUNTIME_DIR=" + runDir_,
                                "SWAYSOCK=" + swaySocket_,
                                "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
                                "XCURSOR_PATH=" + dir_ + "/icons",
                                std::string("XCURSOR_THEME=") + kBlankCursorTheme,
                                "XCURSOR_SIZE=24"};
  vars.insert(vars.end(), add.begin(), add.end());
  // DISPLAY and SDL_VIDEODRIVER are dropped without a new value: unless the caller adds them, a
  // client must not find the X server or the video driver of the session the tests were started
  // from.
  std::vector<std::string> drop{"DISPLAY",      "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SWAYSOCK",
                                "SDL_VIDEODRIVER", "DBUS_SESSION_BUS_ADDRESS", "XCURSOR_PATH", "XCURSOR_THEME",
                                "XCURSOR_SIZE"};
  // A variable the caller sets is dropped under its name as well: "SDL_VIDEODRIVER=wayland" yields
  // "SDL_VIDEODRIVER".
  for (const auto& a : add) drop.push_back(a.substr(0, a.find('=')));
  return Environment(drop, vars);
}

// Nothing when swaymsg cannot be run or reports an error, otherwise what it printed.
std::optional<std::string> Sway::Swaymsg(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"swaymsg"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = Run(argv, ClientEnvironment());
  if (!r || r->first != 0) return std::nullopt;
  return r->second;
}

// A failed query looks the same as a screen without windows. A wait for a window just tries again,
// but a wait for one to vanish would take it as gone.
std::vector<View> Sway::Views() const {
  const auto tree = Swaymsg({"-t", "get_tree"});
  return tree ? ViewsInTree(*tree) : std::vector<View>{};
}

// Takes the first match in tree order. A timeout of 0 asks about the windows there are now, as the
// settling wait and Answer do.
std::optional<View> Sway::WaitForView(const std::function<bool(const View&)>& match, int timeoutMs) const {
  std::optional<View> hit;
  WaitUntil(
      [&] {
        for (const View& v : Views()) {
          if (!hit && match(v)) hit = v;
        }
        return hit.has_value();
      },
      timeoutMs);
  return hit;
}

// Settled means two rounds in a row, `gapMs` apart, with the same place, size and pixels. A blank
// round starts the count again: blank, A, B, B settles on the fourth.
std::optional<View> Sway::WaitForSettledView(const std::function<bool(const View&)>& match, int gapMs,
                                             int timeoutMs) const {
  std::optional<View> before;
  std::vector<uint32_t> beforePixels;
  std::optional<View> settled;
  WaitUntil(
      [&] {
        const auto now = WaitForView(match, 0);
        std::optional<Image> shot;
        if (now) shot = Screenshot(*now);
        // A window of one colour only has most likely not been drawn yet, and two such pictures
        // would otherwise pass as settled.
        const bool drawn = shot && std::any_of(shot->pixels.begin(), shot->pixels.end(),
                                               [&](uint32_t p) { return p != shot->pixels.front(); });
        // Compared as plain rectangles, so a change of title or focus does not count as movement.
        // `drawn` comes first because it implies that `now` and `shot` are there.
        const bool same = drawn && before && static_cast<const Rect&>(*before) == static_cast<const Rect&>(*now) &&
                          beforePixels == shot->pixels;
        if (same) {
          settled = now;
          return true;
        }
        before = drawn ? now : std::nullopt;
        beforePixels = drawn ? shot->pixels : std::vector<uint32_t>{};
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        return false;
      },
      timeoutMs);
  return settled;
}

// `r` is in layout coordinates, while the image is in output pixels: at scale 2 a region of 100 x
// 50 gives 200 x 100. Each capture overwrites the same file, so two must not run at once.
std::optional<Image> Sway::Screenshot(const Rect& r) const {
  const std::string path = dir_ + "/shot.ppm";
  const std::string region = std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                             std::to_string(r.height);
  const auto run = Run({"grim", "-t", "ppm", "-g", region, path}, ClientEnvironment());
  if (!run || run->first != 0) return std::nullopt;
  return ReadPpm(path);
}

// Each run of wtype brings a virtual keyboard of its own; the 300 ms pause before the first key
// gives the focused window time to notice it.
bool Sway::Keys(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"wtype", "-s", "300"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = Run(argv, ClientEnvironment());
  return r && r->first == 0;
}

// At scale 3 the region is 960 x 720; on an output of scale 2 the image is 1920 x 1440, which is
// just what Downsample expects for a pixelScale of 6. A failed capture gives a shot with ok false,
// so the waits try again.
Shot TakeShot(const Sway& sway, const Placement& p) {
  const auto image = sway.Screenshot({p.left, p.top, Canvas::kWidth * p.scale, Canvas::kHeight * p.scale});
  return image ? Downsample(*image, p.pixelScale) : Shot{};
}

bool Pointer::Start(const Sway& sway) {
  layoutWidth_ = sway.Options().width / sway.Options().scale;
  layoutHeight_ = sway.Options().height / sway.Options().scale;
  // From standard input the tool says nothing until its first step.
  return tool_.Start({VESTIGON_POINTER_TOOL, "-"}, sway.ClientEnvironment(), false);
}

bool Pointer::Send(const std::string& step) { return tool_.Send(step) == "ok"; }

// The layout's size goes along because the position is given relative to it: (160, 120) on a 1024
// x 768 layout is sent as "to 160 120 1024 768".
bool Pointer::MoveTo(int x, int y) {
  return Send("to " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(layoutWidth_) + " " +
              std::to_string(layoutHeight_));
}

// This wtype types nothing: it sleeps for ten minutes, and its virtual keyboard stays on the seat
// as long as it runs. With no real devices the seat would otherwise have no keyboard to give a
// window focus with.
bool KeyboardPresence::Start(const Sway& sway) {
  pid_ = Spawn({"wtype", "-s", "600000"}, sway.ClientEnvironment(), false, "/dev/null");
  return pid_ > 0;
}

// Pointer and keyboard come before the program, so that the seat has both when the program first
// looks. A failed ASSERT only leaves this method, so the caller has to check for fatal failures
// before going on.
void ProgramSession::Start(Session session, int outputScale, const std::vector<std::string>& add,
                           const std::string& path) {
  ASSERT_TRUE(sway.Start({1024, 768, outputScale})) << "sway: " << sway.Failure();
  ASSERT_TRUE(pointer.Start(sway));
  ASSERT_TRUE(keyboard.Start(sway));
  std::vector<std::string> env{"ASAN_OPTIONS=detect_leaks=0"};  // Mesa and Xlib keep allocations
  if (session == Session::Xwayland) {
    env.push_back("DISPLAY=" + sway.XDisplay());
  } else {
    env.push_back("SDL_VIDEODRIVER=wayland");
  }
  env.insert(env.end(), add.begin(), add.end());
  ASSERT_TRUE(program.StartIn(sway.ClientEnvironment(env), path));
}

// Each round waits up to a second for a settled box and then reads its buttons from a fresh
// picture; a picture without three buttons leads to another round. `point` is set only on success,
// in layout coordinates.
void ProgramSession::FindButton(Reply reply, std::pair<int, int>& point) {
  std::optional<View> box;
  std::optional<Rect> button;
  // Clicked once it has settled: in its place and drawn.
  WaitUntil([&] {
    box = sway.WaitForSettledView(IsQuestionBox, 100, 1000);
    const auto picture = box ? sway.Screenshot(*box) : std::nullopt;
    if (picture) button = ButtonFor(FindButtons(*picture), reply);
    return button.has_value();
  });
  ASSERT_TRUE(box) << "no question box; " << (sway.Trouble().empty() ? "" : sway.Trouble() + "; ")
                   << "output: " << program.Output();
  ASSERT_TRUE(button) << "the question box's picture shows no three buttons; output: " << program.Output();
  const int scale = sway.Options().scale;  // the picture is in output pixels
  // At scale 2, a box at x 400 with a button centred on picture column 150 gives 400 + 75 = 475.
  point = {box->x + button->CentreX() / scale, box->y + button->CentreY() / scale};
}

// One view has to meet all the conditions at the same moment, so a window still on its way to full
// screen is not taken. `display` then holds its place as of that moment and does not follow later
// changes.
void ProgramSession::WaitForDisplay(bool fullScreen) {
  const auto shown =
      sway.WaitForView([&](const View& v) { return IsDisplay(v) && v.focused && v.fullScreen == fullScreen; });
  ASSERT_TRUE(shown) << "no focused " << (fullScreen ? "full-screen " : "") << "display; output: "
                     << program.Output();
  display = *shown;
}

// Yes asks for full screen and No for a window. The box has to be gone before the display is
// waited for, so a click that missed is reported as such and not as a missing display.
void ProgramSession::Answer(bool fullScreen) {
  std::pair<int, int> point;
  ASSERT_NO_FATAL_FAILURE(FindButton(fullScreen ? Reply::Yes : Reply::No, point));
  ASSERT_TRUE(pointer.ClickAt(point.first, point.second));
  ASSERT_TRUE(WaitUntil([&] { return !sway.WaitForView(IsQuestionBox, 0); }))
      << "the click did not answer the question box";
  ASSERT_NO_FATAL_FAILURE(WaitForDisplay(fullScreen));
}

}  // namespace harness
