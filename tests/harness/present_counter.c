// present_counter.c -- preloaded into the program to count and time its presented frames.
//   VESTIGON_PRESENT_LOG=file    written at exit: "presents N", and the measurement if one ran
//   VESTIGON_MEASURE=warmup,span seconds after the first present to skip, then to measure
//   VESTIGON_XSERVER_PID=pid     the X server's CPU over the same span, from /proc/pid/stat
// It also times, from the question box's return, the first present and the first picture:
// the first present after a texture was drawn, or the first surface update with anything but
// black in it (the presenters show black first). Both are taken as the present returns: a
// software rasteriser draws during its present, and a surface update returns once the X server
// has the picture.
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

enum { kMaxStamps = 1 << 17 };

static double stamps[kMaxStamps];  // seconds, monotonic; only while measuring
static long presents;
static long measured;
static double first = -1.0;
static double warmup = -1.0;
static double span = 0.0;
static double windowStart = -1.0;
static double windowEnd = -1.0;
static double cpuStart;
static double cpuEnd;
static long xserver = -1;  // its process id, where one was given
static double xserverStart;
static double xserverEnd;
static double answered = -1.0;  // when the question box returned
static double firstShown = -1.0;  // these two as their presents returned
static double firstPicture = -1.0;
static int textureDrawn;  // since the last present

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double CpuSeconds(void) {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Seconds of CPU the process `pid` has had, user and system; 0 where it cannot be read.
static double CpuSecondsOf(long pid) {
  char path[64];
  char text[1024];
  snprintf(path, sizeof path, "/proc/%ld/stat", pid);
  FILE* in = fopen(path, "r");
  if (!in) return 0.0;
  const size_t n = fread(text, 1, sizeof text - 1, in);
  fclose(in);
  text[n] = '\0';
  // The fields after the command name, which may hold spaces: state is the 3rd, utime the 14th.
  const char* rest = strrchr(text, ')');
  unsigned long user = 0;
  unsigned long system = 0;
  if (!rest || sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2) {
    return 0.0;
  }
  return (double)(user + system) / (double)sysconf(_SC_CLK_TCK);
}

__attribute__((constructor)) static void ReadSettings(void) {
  const char* measure = getenv("VESTIGON_MEASURE");
  if (measure && sscanf(measure, "%lf,%lf", &warmup, &span) != 2) warmup = -1.0;
  const char* pid = getenv("VESTIGON_XSERVER_PID");
  if (pid && *pid) xserver = strtol(pid, NULL, 10);
}

// Counts one present and, inside the measurement window, keeps its time.
static void Count(void) {
  const double now = Now();
  ++presents;
  if (first < 0.0) first = now;
  if (warmup < 0.0 || windowEnd >= 0.0) return;
  if (windowStart < 0.0) {
    if (now - first < warmup) return;
    windowStart = now;
    cpuStart = CpuSeconds();
    if (xserver > 0) xserverStart = CpuSecondsOf(xserver);
  }
  if (measured < kMaxStamps) stamps[measured++] = now;
  if (now - windowStart >= span) {
    windowEnd = now;
    cpuEnd = CpuSeconds();
    if (xserver > 0) xserverEnd = CpuSecondsOf(xserver);
  }
}

// A present has returned; `picture`: it showed the canvas, not only black.
static void Shown(int picture) {
  if (firstShown >= 0.0 && (!picture || firstPicture >= 0.0)) return;
  const double now = Now();
  if (firstShown < 0.0) firstShown = now;
  if (picture && firstPicture < 0.0) firstPicture = now;
}

// Whether the window's surface shows anything but black: a few rows sampled across it, looked
// at only until the first picture came.
static int SurfaceShowsPicture(SDL_Window* window) {
  if (firstPicture >= 0.0) return 0;
  static SDL_Surface* (*get)(SDL_Window*);
  if (!get) *(void**)&get = dlsym(RTLD_NEXT, "SDL_GetWindowSurface");
  SDL_Surface* s = get(window);
  if (!s || !s->pixels || s->format->BytesPerPixel != 4) return 0;
  const Uint32 colour = s->format->Rmask | s->format->Gmask | s->format->Bmask;
  for (int row = 1; row < 8; ++row) {
    const Uint32* line = (const Uint32*)((const Uint8*)s->pixels + (size_t)(s->h * row / 8) * (size_t)s->pitch);
    for (int x = 0; x < s->w; x += s->w / 64 + 1) {
      if (line[x] & colour) return 1;
    }
  }
  return 0;
}

// The question box: its return starts the click-to-picture time.
int SDL_ShowMessageBox(const SDL_MessageBoxData* data, int* button) {
  static int (*real)(const SDL_MessageBoxData*, int*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_ShowMessageBox");
  const int shown = real(data, button);
  answered = Now();
  return shown;
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* from, const SDL_Rect* to) {
  static int (*real)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderCopy");
  textureDrawn = 1;
  return real(renderer, texture, from, to);
}

// Presents through OpenGL, and through the window surface (whole, or the picture's rectangle).
void SDL_RenderPresent(SDL_Renderer* renderer) {
  static void (*real)(SDL_Renderer*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
  Count();
  const int picture = textureDrawn;
  textureDrawn = 0;
  real(renderer);
  Shown(picture);
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  static int (*real)(SDL_Window*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  Count();
  const int picture = SurfaceShowsPicture(window);
  const int updated = real(window);
  Shown(picture);
  return updated;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  static int (*real)(SDL_Window*, const SDL_Rect*, int);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  Count();
  const int picture = SurfaceShowsPicture(window);
  const int updated = real(window, rects, count);
  Shown(picture);
  return updated;
}

static int ByValue(const void* a, const void* b) {
  const double x = *(const double*)a;
  const double y = *(const double*)b;
  return (x > y) - (x < y);
}

__attribute__((destructor)) static void Report(void) {
  const char* path = getenv("VESTIGON_PRESENT_LOG");
  if (!path) return;
  FILE* out = fopen(path, "w");
  if (!out) return;
  fprintf(out, "presents %ld\n", presents);
  if (answered >= 0.0 && firstShown >= 0.0) {
    fprintf(out, "answer_to_present_ms %.1f\n", (firstShown - answered) * 1000.0);
  }
  if (answered >= 0.0 && firstPicture >= 0.0) {
    fprintf(out, "answer_to_picture_ms %.1f\n", (firstPicture - answered) * 1000.0);
  }
  if (windowEnd >= 0.0 && measured > 1) {
    const double wall = windowEnd - windowStart;
    const long intervals = measured - 1;
    for (long i = 0; i < intervals; ++i) stamps[i] = (stamps[i + 1] - stamps[i]) * 1000.0;
    qsort(stamps, (size_t)intervals, sizeof stamps[0], ByValue);
    long p99 = (long)(0.99 * (double)intervals + 0.999999) - 1;  // nearest-rank
    if (p99 < 0) p99 = 0;
    fprintf(out, "seconds %.3f\n", wall);
    fprintf(out, "fps %.2f\n", (double)intervals / wall);
    fprintf(out, "interval_ms_median %.2f\n", stamps[intervals / 2]);
    fprintf(out, "interval_ms_p99 %.2f\n", stamps[p99]);
    fprintf(out, "interval_ms_max %.2f\n", stamps[intervals - 1]);
    fprintf(out, "cpu %.4f\n", (cpuEnd - cpuStart) / wall);
    if (xserver > 0) fprintf(out, "xserver_cpu %.4f\n", (xserverEnd - xserverStart) / wall);
  }
  fclose(out);
}
