// input_script.h -- render_view's scripted input: one event a word, at a tick of the loop.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/headless/headless.h"

// One scripted event: KEY+@TICK (down), KEY-@TICK (up), X,Y@TICK (the pointer at a display
// point), focus@TICK (the focus lost or gained); KEY is W, A, S or D. Events at tick k reach
// frame k + 1, as input sent in the page after frame k and before the next deadline does.
struct ScriptedEvent {
  int32_t tick = 0;
  HeadlessEvent event{HeadlessEvent::Kind::Close};
};

// False for anything else, `out` then untouched.
bool ParseScriptedEvent(std::string_view text, ScriptedEvent& out);
