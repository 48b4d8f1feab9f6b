// question_process.cpp -- on Windows the question box is shown in the program's own process, so
// nothing outlives the program, and no signal can come while it is asked.
#include "platform/sdl/question_process.h"

QuestionShown::QuestionShown() = default;

QuestionShown::~QuestionShown() = default;
