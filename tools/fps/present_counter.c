// present_counter.c -- preloaded into the program to count and time its presented frames.
//   VESTIGON_PRESENT_LOG=file    written at exit: "presents N", and the measurement if one ran
//   VESTIGON_MEASURE=warmup,span seconds after the first present to skip, then to measure
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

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

__attribute__((constructor)) static void ReadSettings(void) {
  const char* measure = getenv("VESTIGON_MEASURE");
  if (measure && sscanf(measure, "%lf,%lf", &warmup, &span) != 2) warmup = -1.0;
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
  }
  if (measured < kMaxStamps) stamps[measured++] = now;
  if (now - windowStart >= span) {
    windowEnd = now;
    cpuEnd = CpuSeconds();
  }
}

// Presents through OpenGL, and through the window surface (whole, or the picture's rectangle).
void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_RenderPresent");
  Count();
  real(renderer);
}

int SDL_UpdateWindowSurface(void* window) {
  static int (*real)(void*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  Count();
  return real(window);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static int (*real)(void*, const void*, int);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  Count();
  return real(window, rects, count);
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
  }
  fclose(out);
}
