// failure.cpp -- the failure line on Windows: standard error, and an error box where there is none.
#include "platform/sdl/failure.h"

#include <SDL.h>
#include <windows.h>

#include <cstdio>

void SayFailure(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  // A console, a pipe or a file (as under Wine or the tests) takes the line; started from Explorer
  // a program has none.
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vestigon", line.c_str(), nullptr);
}
