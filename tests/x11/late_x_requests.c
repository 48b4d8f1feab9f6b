// late_x_requests.c -- preloaded into the program: X requests that name a window after it was
// destroyed, as X may serve a second connection's request after the first's destroy.
//   VESTIGON_LATE=wakeups  SDL's wake-ups for its own window (ClientMessage _SDL_WAKEUP) stay in
//                          their connection's buffer until SDL closes it at exit; at exit
//                          "wake-ups N" is written to $VESTIGON_LATE_LOG.
//   VESTIGON_LATE=send     each destroyed window of the program's is sent one event from a
//                          connection of this library's own, after the destroy.
//   VESTIGON_LATE=present  the first write to the server after the 20th picture waits: "held" is
//                          written to $VESTIGON_LATE_LOG, and the write goes on (to a server that
//                          may be gone by then) once that file is removed.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/uio.h>
#include <unistd.h>

static const char* Mode(void) {
  const char* mode = getenv("VESTIGON_LATE");
  return mode ? mode : "";
}

static Display* held;  // the connection whose flushes are held back
static Atom wakeUp;
static int wakeUps;

static int IsWakeUp(Display* display, const XEvent* event) {
  if (event->type != ClientMessage) return 0;
  if (held) return display == held && event->xclient.message_type == wakeUp;
  char* name = XGetAtomName(display, event->xclient.message_type);
  const int first = name && strcmp(name, "_SDL_WAKEUP") == 0;
  if (name) XFree(name);
  if (first) {
    held = display;
    wakeUp = event->xclient.message_type;
  }
  return first;
}

Status XSendEvent(Display* display, Window window, Bool propagate, long mask, XEvent* event) {
  static Status (*real)(Display*, Window, Bool, long, XEvent*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "XSendEvent");
  if (strcmp(Mode(), "wakeups") == 0 && IsWakeUp(display, event)) ++wakeUps;
  return real(display, window, propagate, mask, event);
}

__attribute__((destructor)) static void WriteLog(void) {
  const char* path = getenv("VESTIGON_LATE_LOG");
  FILE* log = path && strcmp(Mode(), "wakeups") == 0 ? fopen(path, "w") : NULL;
  if (!log) return;
  fprintf(log, "wake-ups %d\n", wakeUps);
  fclose(log);
}

int XFlush(Display* display) {
  static int (*real)(Display*);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "XFlush");
  return display == held ? 1 : real(display);
}

static int IsProgramWindow(Display* display, Window window) {
  XClassHint hint = {NULL, NULL};
  if (!XGetClassHint(display, window, &hint)) return 0;
  const int ours = hint.res_class && strcmp(hint.res_class, VESTIGON_APP_ID) == 0;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return ours;
}

int XDestroyWindow(Display* display, Window window) {
  static int (*real)(Display*, Window);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "XDestroyWindow");
  if (strcmp(Mode(), "send") != 0 || !IsProgramWindow(display, window)) return real(display, window);
  const int result = real(display, window);
  XSync(display, False);  // destroyed before the late request is made
  static Display* late;
  if (!late) late = XOpenDisplay(DisplayString(display));
  if (late) {
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.message_type = XInternAtom(late, "_VESTIGON_LATE", False);
    event.xclient.format = 8;
    XSendEvent(late, window, False, NoEventMask, &event);
    XSync(late, False);  // the error is read here, by the process's handler
  }
  return result;
}

// After the 20th picture (frames are running by then), the next write to the server waits: in
// that moment the server can go away after the check that it was there.
static int writeHeld;

static void CountPicture(void) {
  static int pictures;
  if (strcmp(Mode(), "present") == 0 && ++pictures == 20) writeHeld = 1;
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  static ssize_t (*real)(int, const struct iovec*, int);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "writev");
  const char* path = getenv("VESTIGON_LATE_LOG");
  if (writeHeld && path) {
    writeHeld = 0;
    FILE* log = fopen(path, "w");
    if (log) {
      fputs("held\n", log);
      fclose(log);
      for (int waited = 0; waited < 10000 && access(path, F_OK) == 0; waited += 5) usleep(5000);
    }
  }
  return real(fd, parts, count);
}

int XPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY, int x, int y,
              unsigned width, unsigned height) {
  static int (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "XPutImage");
  CountPicture();
  return real(display, drawable, gc, image, srcX, srcY, x, y, width, height);
}

Bool XShmPutImage(Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY, int x, int y,
                  unsigned width, unsigned height, Bool sendEvent) {
  static Bool (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
  if (!real) *(void**)&real = dlsym(RTLD_NEXT, "XShmPutImage");
  CountPicture();
  return real(display, drawable, gc, image, srcX, srcY, x, y, width, height, sendEvent);
}
