// pad_file.h -- the virtual pad of the program's test build (tests/support/virtual_pad_program.cpp),
// set by writing its file.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace harness {

class PadFile {
 public:
  static constexpr int kFull = 32767;       // an axis pushed to its end
  static constexpr unsigned kBack = 1u << 4;  // SDL_CONTROLLER_BUTTON_BACK

  PadFile() : path_("/tmp/vestigon-pad-" + std::to_string(getpid()) + "-" + std::to_string(count_++)) {}
  ~PadFile() { std::remove(path_.c_str()); }
  PadFile(const PadFile&) = delete;
  PadFile& operator=(const PadFile&) = delete;

  // Plugged in or not; axes -32768 to 32767, y down; buttons a mask of SDL's game controller buttons.
  bool Set(bool attached, int lx = 0, int ly = 0, int rx = 0, int ry = 0, unsigned buttons = 0) const {
    // Written whole, then renamed over: the program never reads half a line.
    const std::string part = path_ + ".part";
    std::FILE* f = std::fopen(part.c_str(), "w");
    if (f == nullptr) return false;
    std::fprintf(f, "%d %d %d %d %d %u\n", attached ? 1 : 0, lx, ly, rx, ry, buttons);
    return std::fclose(f) == 0 && std::rename(part.c_str(), path_.c_str()) == 0;
  }

  // The program's environment entry naming the file; `root` is the drive this machine's root is
  // on for the program (Wine's Z:), empty where it runs here.
  std::string Env(const std::string& root = "") const { return "VESTIGON_VIRTUAL_PAD=" + root + path_; }

 private:
  static inline int count_ = 0;
  std::string path_;
};

}  // namespace harness
