// question.cpp -- the modal yes/no/cancel box, shown by SDL.
#include "platform/sdl/question.h"

#include <SDL.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/sdl/question_process.h"

int32_t AskInBox(const char* title, const char* question) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, Answer::Yes, "Yes"},
      {0, Answer::No, "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, Answer::Cancel, "Cancel"},
  };
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  box.title = title;
  box.message = question;
  box.numbuttons = 3;
  box.buttons = buttons;
  int pressed = Answer::Cancel;
  int shown = 0;
  {
    // SDL shows the box from a forked process and waits for it.
    const QuestionShown asking;
    if (!asking.Wanted()) return Answer::Cancel;
    shown = SDL_ShowMessageBox(&box, &pressed);
  }
  if (shown != 0) {
    std::fprintf(stderr, "vestigon: cannot show the question box (%s); continuing in a window\n", SDL_GetError());
    return Answer::No;
  }
  // Closing the box reports no button (-1), which is Cancel too.
  if (pressed == Answer::Yes || pressed == Answer::No) return pressed;
  return Answer::Cancel;
}
