// lifetime.cpp -- the edges of the process's life on Windows. The close box, Alt+F4 and taskkill
// all reach the program as SDL's close request; there are no signals to catch.
#include "platform/sdl/lifetime.h"

void OpenClosedStandardStreams() {}

void CatchEndSignals() {}

void ReportBrokenPipesAsErrors() {}

bool TakeEndSignal() { return false; }

bool EndAtOnceOnSignal(bool) { return false; }
