// lifetime_windows.cpp -- the edges of the process's life on Windows. The close box, Alt+F4 and
// taskkill all reach the program as SDL's close request; there are no signals to catch, and the
// question box is shown in the process, so nothing outlives it.
#include "platform/sdl/lifetime.h"

#include <SDL.h>
#include <windows.h>

#include <cstdio>

void OpenClosedStandardStreams() {}

void CatchEndSignals() {}

void ReportBrokenPipesAsErrors() {}

bool TakeEndSignal() { return false; }

void SayFailure(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  // A console, a pipe or a file (as under Wine or the tests) takes the line; started from Explorer
  // a program has none.
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN) return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vestigon", line.c_str(), nullptr);
}

QuestionShown::QuestionShown() = default;

QuestionShown::~QuestionShown() = default;
