// player.h -- walking, strafing and mouse look: what changes the viewer every frame.
#pragma once

#include <cstdint>

#include "level/level.h"
#include "platform/platform.h"
#include "player/mouse.h"
#include "player/viewer.h"

// Pointer x minus `lastMouseX`; then reads x again as the new `lastMouseX`, so a
// movement reported between the two reads is in neither delta.
int32_t MouseDeltaX(MouseState& mouse, Input& input);
// The same for y and `lastMouseY`.
int32_t MouseDeltaY(MouseState& mouse, Input& input);

// W and S walk (a step whose target lies in a wall cell is refused whole);
// A and D strafe with no wall test. Tested in the order W, S, A, D.
void MoveViewer(TViewer& viewer, const Grid& grid, Input& input);

// Tilts `horizon` (kept within -80..240) and turns `yaw` by the pointer's
// movement, then warps the pointer back to the middle of the display.
void LookAround(TViewer& viewer, MouseState& mouse, Input& input);
