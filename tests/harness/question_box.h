// question_box.h -- the question box's buttons, found in the box's picture, for every toolkit that draws it.
#pragma once

#include <optional>
#include <vector>

#include "harness/image.h"

namespace harness {

// Answers to the question box, as a person gives them.
enum class Reply { Yes, No, Cancel, Return, Escape, CloseBox };

// The buttons in a question box's picture, top to bottom and left to right; the rectangles are
// the places a click answers. Two kinds of box are known: buttons filled or framed apart from the
// box's background under the text, side by side (SDL's own X11 box, zenity 3, Wine's task dialog)
// or stacked as shapes of one width (zenity 4's pill buttons when the box is narrow), and flat
// buttons in cells parted by rules (thin lines across the whole box or cell) below the text, side
// by side or stacked (older libadwaita). Empty when the picture holds neither, for example a box
// not drawn yet.
std::vector<Rect> FindButtons(const Image& box);

// The button that gives `reply` (Yes, No or Cancel) among three found buttons. The program asks
// with Yes, No and Cancel in that order; side by side they stand so from left to right, and
// stacked they stand the other way round, Cancel on top. Nothing unless there are three.
std::optional<Rect> ButtonFor(const std::vector<Rect>& buttons, Reply reply);

}  // namespace harness
