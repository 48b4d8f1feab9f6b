// lifetime.cpp -- the edges of the process's life on Windows. The close box, Alt+F4 and taskkill
// all reach the program as SDL's close request; there are no signals to catch.
#include "platform/sdl/lifetime.h"

#include <windows.h>

namespace {

// XInput1_4.dll held from the start to the end of the process, so SDL_Quit's FreeLibrary of it
// never unloads it. Wine's (8.0) stops the pad thread it starts on a freeing, waiting for the
// thread's last SetEvent, and unmaps the DLL while the thread has still to return from that call:
// at times, under load, the thread faulted there ("page fault on execute access" at the address
// after that call) and the program never ended. At the process's end the DLL is told so and waits
// for nothing. Where the DLL is absent this loads nothing, and SDL falls back as ever.
struct PadLibraryHold {
  PadLibraryHold() : module(LoadLibraryW(L"XInput1_4.dll")) {}
  HMODULE module;
};
const PadLibraryHold padLibraryHold;

}  // namespace

void OpenClosedStandardStreams() {}

void CatchEndSignals() {}

void ReportBrokenPipesAsErrors() {}

bool TakeEndSignal() { return false; }

bool EndAtOnceOnSignal(bool) { return false; }
