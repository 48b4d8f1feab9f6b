// hold_file.h -- the hold before the display of the program's test build
// (tests/support/virtual_pad_program.cpp): the program makes the file once the question is
// answered and waits while it is there.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "harness/process.h"

namespace harness {

class HoldFile {
 public:
  HoldFile() : path_("/tmp/vestigon-hold-" + std::to_string(getpid()) + "-" + std::to_string(count_++)) {
    std::remove(path_.c_str());
  }
  ~HoldFile() { Release(); }
  HoldFile(const HoldFile&) = delete;
  HoldFile& operator=(const HoldFile&) = delete;

  // The program's environment entry naming the file; `root` is the drive this machine's root is
  // on for the program (Wine's Z:), empty where it runs here.
  std::string Env(const std::string& root = "") const { return "VESTIGON_HOLD_BEFORE_DISPLAY=" + root + path_; }

  // Whether the program came to the hold within `timeoutMs`.
  bool WaitHeld(int timeoutMs) const {
    return WaitUntil([&] {
      struct stat info {};
      return stat(path_.c_str(), &info) == 0;
    }, timeoutMs);
  }

  // Lets the program go on to open its display.
  void Release() const { std::remove(path_.c_str()); }

 private:
  static inline int count_ = 0;
  std::string path_;
};

}  // namespace harness
