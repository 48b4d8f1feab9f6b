// headless_frame.cpp -- the headless backend's picture for a scripted run, for the web tier to compare.
//   web_headless_frame yes|no FRAMES [EVENT...] > frame.rgba   (320 x 240, R G B A bytes)
// EVENT: KEY+@TICK (down), KEY-@TICK (up), X,Y@TICK (pointer), focus@TICK, KEY=held (down since
// before the start); KEY is W, A, S, D or Esc. Events at tick k reach frame k + 1, as input sent
// in the page after frame k and before the next deadline does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/program.h"
#include "platform/headless/headless.h"

namespace {

int32_t KeyOf(const std::string& name) {
  if (name == "Esc") return Keys::Escape;
  if (name.size() == 1 && std::strchr("WASD", name[0]) != nullptr) return name[0];
  return -1;
}

bool Script(HeadlessPlatform& h, const std::string& event) {
  const auto at = event.find('@');
  if (event.size() > 5 && event.substr(event.size() - 5) == "=held") {
    const int32_t key = KeyOf(event.substr(0, event.size() - 5));
    if (key < 0) return false;
    h.HeldBeforeStart(key);
    return true;
  }
  if (at == std::string::npos) return false;
  const int32_t tick = std::atoi(event.c_str() + at + 1);
  const std::string what = event.substr(0, at);
  if (what == "focus") {
    h.FocusChangeAt(tick);
    return true;
  }
  const auto comma = what.find(',');
  if (comma != std::string::npos) {
    h.PointerAt(tick, std::atoi(what.c_str()), std::atoi(what.c_str() + comma + 1));
    return true;
  }
  const int32_t key = KeyOf(what.substr(0, what.size() - 1));
  if (key < 0 || what.size() < 2) return false;
  if (what.back() == '+') h.KeyDownAt(tick, key);
  else if (what.back() == '-') h.KeyUpAt(tick, key);
  else return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: web_headless_frame yes|no FRAMES [EVENT...]\n");
    return 2;
  }
  HeadlessPlatform headless;
  headless.answer = std::strcmp(argv[1], "yes") == 0 ? Answer::Yes : Answer::No;
  for (int i = 3; i < argc; ++i) {
    if (!Script(headless, argv[i])) {
      std::fprintf(stderr, "web_headless_frame: cannot read event %s\n", argv[i]);
      return 2;
    }
  }
  Platform platform = headless.platform();
  Random random(1);  // the cells' colours are drawn nowhere
  int exitCode = 0;
  std::unique_ptr<Game> game = StartUp(platform, random, exitCode);
  if (!game) return 1;
  const int frames = std::atoi(argv[2]);
  for (int i = 0; i < frames; ++i) {
    if (!RunFrame(*game, platform)) break;
  }
  for (Rgba p : headless.lastPresented) {
    const unsigned char rgba[4] = {static_cast<unsigned char>(RedOf(p)), static_cast<unsigned char>(GreenOf(p)),
                                   static_cast<unsigned char>(BlueOf(p)), 255};
    std::fwrite(rgba, 1, 4, stdout);
  }
  return headless.presents == 0 ? 1 : 0;
}
