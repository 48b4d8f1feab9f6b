// x_mode.cpp -- display modes on an X server that can change them, through XRandR.
#include "harness/x_mode.h"

#include <X11/extensions/Xrandr.h>
#include <unistd.h>

namespace harness {

// Starts an Xorg from a given configuration directory and reads, sets and waits for display modes
// on it through XRandR. ShownMode and SetMode both fetch the server's resources afresh, walk the
// CRTCs and look modes up by id or size in the shared mode list. WaitForMode polls ShownMode over
// the XServer's own connection, so the server must have been started before.
bool StartDummyServer(XServer& x, const std::string& configDir) {
  // The process id in the name keeps test processes that share a directory from writing to the
  // same log.
  const std::string log = configDir + "/xorg-" + std::to_string(getpid()) + ".log";
  return x.StartCommand({"Xorg", "-config", configDir + "/xorg.conf", "-configdir", configDir + "/conf.d", "-noreset",
                         "-nolisten", "tcp", "-logfile", log},
                        20000);
}

ModeSize ShownMode(Display* display) {
  ModeSize size{0, 0};
  // The "Current" call returns what the server already knows without probing the outputs again,
  // which keeps repeated polling cheap.
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return size;
  for (int c = 0; c < resources->ncrtc && size.first == 0; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (!crtc) continue;
    // A CRTC whose mode is 0 is switched off; it is passed over and the next one is tried.
    for (int m = 0; m < resources->nmode && crtc->mode != 0; ++m) {
      if (resources->modes[m].id == crtc->mode) {
        size = {static_cast<int>(resources->modes[m].width), static_cast<int>(resources->modes[m].height)};
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return size;
}

bool SetMode(Display* display, ModeSize size) {
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return false;
  bool set = false;
  for (int c = 0; c < resources->ncrtc && !set; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (!crtc) continue;
    for (int m = 0; m < resources->nmode && crtc->mode != 0 && !set; ++m) {
      const XRRModeInfo& mode = resources->modes[m];
      // The first mode of the right size is taken whatever its refresh rate; if the server turns
      // it down, the search goes on to the next of that size.
      if (static_cast<int>(mode.width) != size.first || static_cast<int>(mode.height) != size.second) continue;
      // The screen must hold the CRTC first: grow it to the mode's size.
      const int screen = DefaultScreen(display);
      XRRSetScreenSize(display, DefaultRootWindow(display), size.first, size.second,
                       DisplayWidthMM(display, screen), DisplayHeightMM(display, screen));
      // Position, rotation and outputs are handed back as they were, so only the mode changes.
      set = XRRSetCrtcConfig(display, resources, resources->crtcs[c], CurrentTime, crtc->x, crtc->y, mode.id,
                             crtc->rotation, crtc->outputs, crtc->noutput) == Success;
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  XSync(display, False);
  return set;
}

bool WaitForMode(const XServer& x, ModeSize mode, int timeoutMs) {
  return WaitUntil([&] { return ShownMode(x.Connection()) == mode; }, timeoutMs);
}

}  // namespace harness
