// refuse_relative.c -- preloaded into the program: SDL refuses relative mouse mode, as it does on a
// compositor without the relative-pointer protocol (and in some virtual machines and remote viewers).
// Turning the mode off still goes through.
#define _GNU_SOURCE
#include <dlfcn.h>

int SDL_SetRelativeMouseMode(int enabled) {
  static int (*real)(int);
  static int (*setError)(const char*, ...);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_SetRelativeMouseMode");
  if (!enabled) return real ? real(enabled) : 0;
  if (!setError) *(void**)&setError = dlsym(RTLD_NEXT, "SDL_SetError");
  return setError ? setError("relative pointer refused by the test") : -1;  // SDL_SetError returns -1
}
