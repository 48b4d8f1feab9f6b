// mode_guardian.h -- a helper process that puts the desktop's display mode back however the program ends.
#pragma once

#include <sys/types.h>

// Forked before the mode changes, it holds only the display name and the desktop's modes. Once
// the program has ended (killed, crashed, or normally) it puts them back, but only where the
// program's mode is still set. Nothing per frame. Without X11 and XRandR the build takes
// null/mode_guardian.cpp, where none ever starts.
class ModeGuardian {
 public:
  ModeGuardian() = default;
  ~ModeGuardian() { Dismiss(); }
  ModeGuardian(const ModeGuardian&) = delete;
  ModeGuardian& operator=(const ModeGuardian&) = delete;

  // Forks the guardian for the X display `displayName`, before the program sets a
  // `width` x `height` mode. The process must still be single-threaded (no OpenGL yet).
  // Returns once the guardian has read the desktop's modes; false when none runs (also
  // when other threads exist already).
  bool Start(const char* displayName, int width, int height);

  // The program ends having put the mode back itself: the guardian checks, finds nothing
  // to do and ends; waits for that.
  void Dismiss();

 private:
  pid_t pid_ = -1;
  int lifeline_ = -1;  // the write end of the pipe the guardian waits on
};
