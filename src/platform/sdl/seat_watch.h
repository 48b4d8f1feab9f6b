// seat_watch.h -- whether the Wayland seat gained a pointer: a mouse plugged in after the start,
// or the only one plugged in again. SDL says nothing of it, and keeps a lock asked for while the
// seat had none (or the old pointer's) without a word.
#pragma once

struct SDL_Window;

class WaylandSeatWatch {
 public:
  // Watches the seats of the Wayland connection `window` is shown through; does nothing where it
  // is not on Wayland. SDL's own reading of the connection brings the seats' reports.
  void Watch(SDL_Window* window);
  // True once after a seat gained a pointer it did not have.
  bool TakePointerCame();

  // Called from the seat's reports.
  void Capabilities(void* seat, unsigned capabilities);

 private:
  static constexpr int kSeats = 4;
  void* seats_[kSeats] = {};
  bool hadPointer_[kSeats] = {};
  bool known_[kSeats] = {};  // the first report is the seat as it was found: nothing came
  bool pointerCame_ = false;
  bool watching_ = false;
};
