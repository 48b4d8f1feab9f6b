// x11_lost_display.h -- one line and exit 1 when the X server goes away under the program (built only with X11).
#pragma once

// From now on a broken X connection ends the process at once: "vestigon: lost the display :N", exit 1.
// Call after SDL has set up its X11 video driver, which installs a handler of its own.
void X11EndOnLostDisplay();
