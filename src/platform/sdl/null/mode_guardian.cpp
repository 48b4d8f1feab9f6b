// mode_guardian.cpp -- no guardian where the program is built without X11 and XRandR.
#include "platform/sdl/mode_guardian.h"

bool ModeGuardian::Start(const char*, int, int) { return false; }

void ModeGuardian::Dismiss() {}
