// failure.cpp -- the failure line on Linux: standard error, which a terminal or a desktop's log shows.
#include "platform/sdl/failure.h"

#include <cstdio>

void SayFailure(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }
