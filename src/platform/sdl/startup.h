// startup.h -- SDL brought up: hints, the one video driver the environment calls for, connect retries.
#pragma once

// Sets the hints read when the video system and windows come up, brings SDL's game controllers up
// where it can, chooses the driver and brings SDL's video and events up. False when no display
// could be opened; one line on stderr says why.
bool StartVideo();

// True when the video driver SDL brought up is X11.
bool OnX11();
