// sway_harness.h -- real-compositor tests: a private headless sway run as nobody, the real program,
// a virtual pointer, wtype and grim. Every wait is bounded; everything started here is stopped by id.
// Include it after gtest: it includes x11_harness.h, whose Xlib defines None and Bool as macros.
#pragma once

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "x11/x11_harness.h"

namespace wl {

using x11::kWaitMs;
using x11::WaitExit;
using x11::WaitUntil;

inline constexpr uid_t kNobody = 65534;  // sway refuses to run as root

// Just enough JSON for swaymsg's answers.
struct Json {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool flag = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> fields;

  const Json* Get(std::string_view key) const {
    for (const auto& [name, value] : fields) {
      if (name == key) return &value;
    }
    return nullptr;
  }
  int Int(std::string_view key) const {
    const Json* v = Get(key);
    return v && v->kind == Kind::kNumber ? static_cast<int>(v->number) : 0;
  }
  std::string Text(std::string_view key) const {
    const Json* v = Get(key);
    return v && v->kind == Kind::kString ? v->text : "";
  }
  bool Flag(std::string_view key) const {
    const Json* v = Get(key);
    return v && v->kind == Kind::kBool && v->flag;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : s_(text) {}

  std::optional<Json> Document() {
    Json value;
    if (!Value(value)) return std::nullopt;
    Space();
    if (i_ != s_.size()) return std::nullopt;
    return value;
  }

 private:
  void Space() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  bool Take(char c) {
    Space();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view w) {
    if (s_.substr(i_, w.size()) != w) return false;
    i_ += w.size();
    return true;
  }
  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c == '\\' && i_ < s_.size()) {
        c = s_[i_++];
        if (c == 'n') c = '\n';
        else if (c == 't') c = '\t';
        else if (c == 'u') {  // kept as '?': names the tests look at are ASCII
          i_ += 4;
          c = '?';
        }
      }
      out += c;
    }
    return i_ < s_.size() && s_[i_++] == '"';
  }
  bool Value(Json& v) {
    Space();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') {
      v.kind = Json::Kind::kObject;
      ++i_;
      if (Take('}')) return true;
      do {
        std::string name;
        Json item;
        if (!String(name) || !Take(':') || !Value(item)) return false;
        v.fields.emplace_back(std::move(name), std::move(item));
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      v.kind = Json::Kind::kArray;
      ++i_;
      if (Take(']')) return true;
      do {
        Json item;
        if (!Value(item)) return false;
        v.items.push_back(std::move(item));
      } while (Take(','));
      return Take(']');
    }
    if (c == '"') {
      v.kind = Json::Kind::kString;
      return String(v.text);
    }
    if (Word("true") || Word("false")) {
      v.kind = Json::Kind::kBool;
      v.flag = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';
      return true;
    }
    if (Word("null")) return true;
    const std::string rest(s_.substr(i_, 40));
    char* end = nullptr;
    v.number = std::strtod(rest.c_str(), &end);
    if (end == rest.c_str()) return false;
    v.kind = Json::Kind::kNumber;
    i_ += static_cast<size_t>(end - rest.c_str());
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
};

// A window as sway shows it; coordinates in layout (logical) pixels.
struct View {
  std::string name;
  int pid = 0;          // the client's process, as the compositor knows it
  std::string appId;    // native Wayland clients
  std::string xClass;   // Xwayland clients: WM_CLASS class part
  int x = 0, y = 0, width = 0, height = 0;  // the client area
  bool focused = false;
  bool fullScreen = false;
};

// The program's application id: its window's app_id on Wayland, its WM_CLASS class on X.
inline constexpr const char* kAppId = VESTIGON_APP_ID;

// The question box and the display share the caption; only the display carries the application id.
inline bool IsDisplay(const View& v) { return v.appId == kAppId || v.xClass == kAppId; }
inline bool IsQuestionBox(const View& v) { return v.name == "Vestigon" && !IsDisplay(v); }

inline void CollectViews(const Json& node, std::vector<View>& out) {
  const std::string type = node.Text("type");
  const Json* rect = node.Get("rect");
  const Json* inner = node.Get("window_rect");
  if ((type == "con" || type == "floating_con") && node.Get("pid") && rect && inner) {
    View v;
    v.name = node.Text("name");
    v.pid = node.Int("pid");
    v.appId = node.Text("app_id");
    if (const Json* props = node.Get("window_properties")) v.xClass = props->Text("class");
    v.x = rect->Int("x") + inner->Int("x");
    v.y = rect->Int("y") + inner->Int("y");
    v.width = inner->Int("width");
    v.height = inner->Int("height");
    v.focused = node.Flag("focused");
    v.fullScreen = node.Int("fullscreen_mode") != 0;
    out.push_back(v);
  }
  for (const char* children : {"nodes", "floating_nodes"}) {
    if (const Json* list = node.Get(children)) {
      for (const Json& child : list->items) CollectViews(child, out);
    }
  }
}

// A screenshot: row by row, R | G << 8 | B << 16 | 255 << 24, in output pixels.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// grim's binary PPM (P6, maxval 255).
inline std::optional<Image> ReadPpm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  Image image;
  if (!(in >> magic >> image.width >> image.height >> maxval) || magic != "P6" || maxval != 255) return std::nullopt;
  in.get();  // the one blank after the header
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  std::vector<unsigned char> rgb(count * 3);
  if (!in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()))) return std::nullopt;
  image.pixels.resize(count);
  for (size_t i = 0; i < count; ++i) {
    image.pixels[i] = rgb[3 * i] | (uint32_t{rgb[3 * i + 1]} << 8) | (uint32_t{rgb[3 * i + 2]} << 16) | (255u << 24);
  }
  return image;
}

// Runs `argv` to its end with `env`; its exit code and everything it printed, or nothing on a time-out.
inline std::optional<std::pair<int, std::string>> Run(const std::vector<std::string>& argv,
                                                      const std::vector<std::string>& env,
                                                      int timeoutMs = kWaitMs) {
  char path[] = "/tmp/vestigon_wl_run_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return std::nullopt;
  close(fd);
  const pid_t pid = x11::Spawn(argv, env, false, path);
  std::optional<int> code;
  if (pid > 0) {
    code = WaitExit(pid, timeoutMs);
    if (!code) {
      kill(pid, SIGKILL);
      WaitExit(pid, 1000);
    }
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path);
  if (!code) return std::nullopt;
  return std::make_pair(*code, text.str());
}

// The same command as user nobody.
inline std::vector<std::string> AsNobody(std::vector<std::string> argv) {
  const std::string id = std::to_string(kNobody);
  argv.insert(argv.begin(), {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  return argv;
}

// A cursor theme whose pointers are one transparent pixel, in `dir`/vestigon-blank: the compositor
// draws pointers into the picture it hands to grim, and a system pointer over the program's
// picture would hide the pixels the tests compare. Xcursor file: header, one table entry, one image.
inline constexpr const char* kBlankCursorTheme = "vestigon-blank";

inline bool MakeBlankCursorTheme(const std::string& dir) {
  const std::string cursors = dir + "/" + kBlankCursorTheme + "/cursors";
  std::error_code error;
  std::filesystem::create_directories(cursors, error);
  if (error) return false;
  const uint32_t kImage = 0xfffd0002u;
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

struct SwayOptions {
  int width = 1024;
  int height = 768;
  int scale = 1;  // whole-number output scale
};

// One headless sway with Xwayland, in a directory of its own that is removed afterwards.
class Sway {
 public:
  Sway() = default;
  Sway(const Sway&) = delete;
  Sway& operator=(const Sway&) = delete;
  ~Sway() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);  // sway ends its Xwayland itself
      if (!WaitExit(pid_, 3000)) {
        kill(pid_, SIGKILL);
        WaitExit(pid_, 2000);
      }
      kill(-pid_, SIGKILL);  // whatever of its process group is left: Xwayland, the exec'd shell
    }
    if (!dir_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(dir_, ignored);
    }
  }

  // Starts sway and waits for its Wayland socket, its IPC socket and its Xwayland, which then
  // lets root's clients in. False when any of that does not happen in time; Log() tells why.
  bool Start(const SwayOptions& options) {
    options_ = options;
    char dir[] = "/tmp/vestigon_sway_XXXXXX";
    if (!mkdtemp(dir)) return false;
    dir_ = dir;
    chmod(dir_.c_str(), 0755);
    runDir_ = dir_ + "/run";
    if (mkdir(runDir_.c_str(), 0700) != 0 || chown(runDir_.c_str(), kNobody, kNobody) != 0) return false;
    if (!MakeBlankCursorTheme(dir_ + "/icons")) return false;
    const std::string config = dir_ + "/config";
    {
      std::ofstream out(config);
      out << "output HEADLESS-1 mode " << options.width << "x" << options.height << " position 0 0 scale "
          << options.scale << "\n"
          << "xwayland force\n"
          // With only a virtual pointer sway makes no seat configuration of its own and then
          // ignores every pointer lock; a fallback seat configuration makes one.
          << "seat seat0 fallback true\n"
          << "seat seat0 xcursor_theme " << kBlankCursorTheme << " 24\n"
          // The display floats, so a window keeps its own size; question boxes float as dialogs.
          << "for_window [app_id=\"^" << kAppId << "$\"] floating enable\n"
          << "for_window [class=\"^" << kAppId << "$\"] floating enable\n"
          // Xwayland's display name, for the test to find.
          << "exec sh -c 'echo \"$DISPLAY\" > \"$XDG_RUNTIME_DIR/x-display\"'\n";
    }
    chmod(config.c_str(), 0644);
    const std::vector<std::string> env{
        "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + dir_,
        "XDG_RUNTIME_DIR=" + runDir_, "XCURSOR_PATH=" + dir_ + "/icons", "WLR_BACKENDS=headless",
        "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"};
    pid_ = x11::Spawn(AsNobody({"sway", "-c", config}), env, true, dir_ + "/sway.log");
    if (pid_ <= 0) return false;

    const bool up = WaitUntil([&] {
      if (WaitExit(pid_, 0)) return true;  // ended: give up at once
      waylandDisplay_ = FirstMatch(runDir_ + "/wayland-[0-9]");
      swaySocket_ = FirstMatch(runDir_ + "/sway-ipc.*.sock");
      std::ifstream in(runDir_ + "/x-display");
      std::getline(in, xDisplay_);
      return !waylandDisplay_.empty() && !swaySocket_.empty() && !xDisplay_.empty();
    });
    if (!up || waylandDisplay_.empty() || xDisplay_.empty()) return false;
    waylandDisplay_ = std::filesystem::path(waylandDisplay_).filename();
    // Xwayland may still be starting: xhost fails until it answers.
    return WaitUntil([&] {
      const auto r = Run(AsNobody({"xhost", "+si:localuser:root"}),
                         {"PATH=/usr/bin:/bin", "DISPLAY=" + xDisplay_}, 2000);
      return r && r->first == 0;
    });
  }

  // Ends the compositor at once, as a crash would; its Xwayland loses its connection and ends too.
  void Kill() {
    if (pid_ > 0) kill(pid_, SIGKILL);
  }

  const SwayOptions& Options() const { return options_; }
  const std::string& WaylandDisplay() const { return waylandDisplay_; }
  const std::string& XDisplay() const { return xDisplay_; }
  std::string Log() const {
    std::ifstream in(dir_ + "/sway.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The variables a client needs to reach this compositor.
  std::vector<std::string> ClientVariables() const {
    return {"WAYLAND_DISPLAY=" + waylandDisplay_, "XDG_RUNTIME_DIR=" + runDir_, "SWAYSOCK=" + swaySocket_,
            "XCURSOR_PATH=" + dir_ + "/icons", std::string("XCURSOR_THEME=") + kBlankCursorTheme, "XCURSOR_SIZE=24"};
  }
  // The current environment, pointed at this compositor and nowhere else; `add` replaces
  // variables of the same names.
  std::vector<std::string> ClientEnvironment(const std::vector<std::string>& add = {}) const {
    std::vector<std::string> vars = ClientVariables();
    vars.insert(vars.end(), add.begin(), add.end());
    std::vector<std::string> drop{"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SWAYSOCK", "SDL_VIDEODRIVER",
                                  "XCURSOR_PATH", "XCURSOR_THEME", "XCURSOR_SIZE"};
    for (const auto& a : add) drop.push_back(a.substr(0, a.find('=')));
    return x11::Environment(drop, vars);
  }

  std::optional<std::string> Swaymsg(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"swaymsg"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = Run(argv, ClientEnvironment());
    if (!r || r->first != 0) return std::nullopt;
    return r->second;
  }

  std::vector<View> Views() const {
    std::vector<View> views;
    const auto tree = Swaymsg({"-t", "get_tree"});
    if (!tree) return views;
    if (const auto json = JsonReader(*tree).Document()) CollectViews(*json, views);
    return views;
  }

  // The first view `match` accepts, waiting for it.
  std::optional<View> WaitForView(const std::function<bool(const View&)>& match, int timeoutMs = kWaitMs) const {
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

  // The first view `match` accepts once it has settled: the same rectangle and the same drawn
  // picture (more than one colour) in two looks `gapMs` apart. A box clicked before that may be
  // still moving to its place or not yet taking input.
  std::optional<View> WaitForSettledView(const std::function<bool(const View&)>& match, int gapMs = 100,
                                         int timeoutMs = kWaitMs) const {
    std::optional<View> before;
    std::vector<uint32_t> beforePixels;
    std::optional<View> settled;
    WaitUntil(
        [&] {
          const auto now = WaitForView(match, 0);
          std::optional<Image> shot;
          if (now) shot = Screenshot(now->x, now->y, now->width, now->height);
          const bool drawn = shot && std::any_of(shot->pixels.begin(), shot->pixels.end(),
                                                 [&](uint32_t p) { return p != shot->pixels.front(); });
          const bool same = drawn && before && before->x == now->x && before->y == now->y &&
                            before->width == now->width && before->height == now->height &&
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

  // The layout rectangle (logical pixels) in output pixels.
  std::optional<Image> Screenshot(int x, int y, int width, int height) const {
    const std::string path = dir_ + "/shot.ppm";
    const std::string region = std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                               std::to_string(height);
    const auto r = Run({"grim", "-t", "ppm", "-g", region, path}, ClientEnvironment());
    if (!r || r->first != 0) return std::nullopt;
    return ReadPpm(path);
  }

  // wtype with these arguments. Each call is a new virtual keyboard, which clients learn of
  // only after a moment: a lead-in of 300 ms comes first.
  bool Keys(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"wtype", "-s", "300"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = Run(argv, ClientEnvironment());
    return r && r->first == 0;
  }
  bool Key(const std::string& key) const { return Keys({"-k", key}); }

 private:
  static std::string FirstMatch(const std::string& pattern) {
    glob_t found{};
    std::string first;
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) first = found.gl_pathv[0];
    globfree(&found);
    return first;
  }

  SwayOptions options_;
  pid_t pid_ = -1;
  std::string dir_;
  std::string runDir_;
  std::string waylandDisplay_;
  std::string swaySocket_;
  std::string xDisplay_;
};

// The test pointer client, one device for a whole session: a device that comes and goes
// would take the pointer away from the clients each time.
class Pointer {
 public:
  Pointer() = default;
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;
  ~Pointer() {
    if (in_ >= 0) close(in_);  // end of input ends it
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && !WaitExit(pid_, 2000)) {
      kill(pid_, SIGKILL);
      WaitExit(pid_, 1000);
    }
  }

  bool Start(const Sway& sway) {
    layoutWidth_ = sway.Options().width / sway.Options().scale;
    layoutHeight_ = sway.Options().height / sway.Options().scale;
    int toTool[2];
    int fromTool[2];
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
    const std::vector<std::string> env = sway.ClientEnvironment();
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(VESTIGON_POINTER_TOOL), const_cast<char*>("-"), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(toTool[0]);
    close(fromTool[1]);
    in_ = toTool[1];
    out_ = fromTool[0];
    return pid_ > 0;
  }

  // Sends one step and waits for the tool's word that the compositor has it.
  bool Send(const std::string& step) {
    const std::string line = step + "\n";
    if (write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    std::string answer;
    pollfd p{out_, POLLIN, 0};
    const auto end = x11::Clock::now() + std::chrono::milliseconds(kWaitMs);
    while (answer.find('\n') == std::string::npos && x11::Clock::now() < end) {
      if (poll(&p, 1, 100) <= 0) continue;
      char c[64];
      const ssize_t n = read(out_, c, sizeof c);
      if (n <= 0) return false;
      answer.append(c, static_cast<size_t>(n));
    }
    return answer == "ok\n";
  }

  // Layout pixels, as sway's tree gives them.
  bool MoveTo(int x, int y) {
    return Send("to " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(layoutWidth_) + " " +
                std::to_string(layoutHeight_));
  }
  bool MoveBy(int dx, int dy) { return Send("move " + std::to_string(dx) + " " + std::to_string(dy)); }
  // A click where the pointer has come to rest after a real motion: a window that appeared
  // under a pointer that has not moved since ignores the click.
  bool ClickAt(int x, int y) {
    return MoveTo(x + 1, y) && MoveTo(x, y) && Send("down") && Send("sleep 50") && Send("up");
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int layoutWidth_ = 0;
  int layoutHeight_ = 0;
};

// A keyboard in the seat for the whole session. With no keyboard at all a native Wayland client
// never gets the keyboard focus, and each wtype call's keyboard leaves again when it ends.
class KeyboardPresence {
 public:
  KeyboardPresence() = default;
  KeyboardPresence(const KeyboardPresence&) = delete;
  KeyboardPresence& operator=(const KeyboardPresence&) = delete;
  ~KeyboardPresence() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      WaitExit(pid_, 1000);
    }
  }
  bool Start(const Sway& sway) {
    pid_ = x11::Spawn({"wtype", "-s", "600000"}, sway.ClientEnvironment(), false, "/dev/null");
    return pid_ > 0;
  }

 private:
  pid_t pid_ = -1;
};

// The real program on the compositor; killed with everything it started when the test ends.
using ProgramRun = x11::ProgramRun;

// Both question boxes (SDL's own on X, zenity's on Wayland) lay Yes, No and Cancel out in
// three equal parts of their width, centred some 25 pixels above the bottom.
enum class Reply { Yes, No, Cancel };

inline std::pair<int, int> ButtonOf(const View& box, Reply reply) {
  const int part = reply == Reply::Yes ? 0 : reply == Reply::No ? 1 : 2;
  return {box.x + box.width * (2 * part + 1) / 6, box.y + box.height - 25};
}

}  // namespace wl
