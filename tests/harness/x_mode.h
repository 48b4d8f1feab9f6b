// x_mode.h -- display modes on an X server that can change them (Xorg with the dummy driver):
// the server started, the mode read and set through XRandR.
// Include it after gtest: Xlib defines None and Bool as macros.
#pragma once

#include <string>
#include <utility>

#include "harness/x_server.h"

namespace harness {

using ModeSize = std::pair<int, int>;

// A private Xorg taking `configDir`/xorg.conf, with `configDir`/conf.d standing in for the
// system's snippets; its log goes there too. Root only: Xorg takes a configuration by path only then.
bool StartDummyServer(XServer& x, const std::string& configDir);

// The mode the screen shows now (its first active CRTC's); (0, 0) when it cannot be read.
ModeSize ShownMode(Display* display);

// Sets the first active CRTC to the mode of `size`, as another program (or the person) would.
bool SetMode(Display* display, ModeSize size);

bool WaitForMode(const XServer& x, ModeSize mode, int timeoutMs);

}  // namespace harness
