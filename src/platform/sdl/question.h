// question.h -- the modal yes/no/cancel box.
#pragma once

#include <cstdint>

// Shows `question` captioned `title`; Answer::Yes, No or Cancel. Where no box can be shown it
// says so on stderr and answers No, so the program goes on in a window.
int32_t AskInBox(const char* title, const char* question);
