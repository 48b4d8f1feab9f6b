// failure.h -- the one line a failure to start or go on is told by.
#pragma once

#include <string>

// Writes `line` on standard error. Where there is none to write to (a Windows program started
// from Explorer has no terminal), it also shows in an error box.
void SayFailure(const std::string& line);
