/* window_tool.c: another program's windows closed as by their close box, through KWin's window
 * management protocol (which a test run opens to any client). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "plasma_window_management-client-protocol.h"

/* Connects to the compositor, gathers window handles and their process ids through callbacks, then
   sends a close request for each window whose id matches the argument. The callbacks run inside
   the round trips in main, and each trip makes the next layer of the file-scope state ready: first
   the manager, then the windows, then their pids. Exit status is 0 when at least one window was
   asked to close, 1 when the connection, the protocol or a match is lacking, and 2 for bad
   arguments. */
static const char kUsage[] =
    "usage: window_tool close PID\n"
    "Asks each window of process PID to close, as its close box does; fails when it has none.\n";

#define kMaxWindows 64

static struct org_kde_plasma_window_management* manager;
/* windows[i] and pids[i] belong to the same window. A pid stays 0 until its event arrives, and
   main refuses 0 as an argument, so a window that has not told its pid matches nothing. */
static struct org_kde_plasma_window* windows[kMaxWindows];
static uint32_t pids[kMaxWindows];
static int windowCount;

static void OnTitle(void* data, struct org_kde_plasma_window* w, const char* title) {
  (void)data, (void)w, (void)title;
}
static void OnAppId(void* data, struct org_kde_plasma_window* w, const char* id) { (void)data, (void)w, (void)id; }
static void OnFlags(void* data, struct org_kde_plasma_window* w, uint32_t flags) { (void)data, (void)w, (void)flags; }
static void OnDesktop(void* data, struct org_kde_plasma_window* w, int32_t n) { (void)data, (void)w, (void)n; }
static void OnUnmapped(void* data, struct org_kde_plasma_window* w) { (void)data, (void)w; }
static void OnWindowOnly(void* data, struct org_kde_plasma_window* w) { (void)data, (void)w; }
static void OnParent(void* data, struct org_kde_plasma_window* w, struct org_kde_plasma_window* parent) {
  (void)data, (void)w, (void)parent;
}
static void OnGeometry(void* data, struct org_kde_plasma_window* w, int32_t x, int32_t y, uint32_t width,
                       uint32_t height) {
  (void)data, (void)w, (void)x, (void)y, (void)width, (void)height;
}
static void OnMenu(void* data, struct org_kde_plasma_window* w, const char* service, const char* path) {
  (void)data, (void)w, (void)service, (void)path;
}
static void OnPid(void* data, struct org_kde_plasma_window* w, uint32_t pid) {
  (void)w;
  /* `data` is the array index itself cast to a pointer, as OnWindow passed it, and is never
     dereferenced. */
  pids[(int)(intptr_t)data] = pid;
}

/* Every event: the compositor sends some of a later version than the one bound. */
static const struct org_kde_plasma_window_listener kWindowListener = {
    .title_changed = OnTitle,
    .app_id_changed = OnAppId,
    .state_changed = OnFlags,
    .virtual_desktop_changed = OnDesktop,
    .themed_icon_name_changed = OnTitle,
    .unmapped = OnUnmapped,
    .initial_state = OnWindowOnly,
    .parent_window = OnParent,
    .geometry = OnGeometry,
    .icon_changed = OnWindowOnly,
    .pid_changed = OnPid,
    .virtual_desktop_entered = OnTitle,
    .virtual_desktop_left = OnTitle,
    .application_menu = OnMenu,
    .activity_entered = OnTitle,
    .activity_left = OnTitle,
    .resource_name_changed = OnTitle,
};

static void OnShowDesktop(void* data, struct org_kde_plasma_window_management* m, uint32_t state) {
  (void)data, (void)m, (void)state;
}
static void OnWindow(void* data, struct org_kde_plasma_window_management* m, uint32_t id) {
  (void)data;
  /* Keeps both arrays in bounds: windows after the 64th get no handle and take no part in the
     search. */
  if (windowCount == kMaxWindows) return;
  windows[windowCount] = org_kde_plasma_window_management_get_window(m, id);
  org_kde_plasma_window_add_listener(windows[windowCount], &kWindowListener, (void*)(intptr_t)windowCount);
  ++windowCount;
}

static void OnStacking(void* data, struct org_kde_plasma_window_management* m, struct wl_array* ids) {
  (void)data, (void)m, (void)ids;
}
static void OnStackingUuids(void* data, struct org_kde_plasma_window_management* m, const char* uuids) {
  (void)data, (void)m, (void)uuids;
}
static void OnWindowUuid(void* data, struct org_kde_plasma_window_management* m, uint32_t id, const char* uuid) {
  (void)data, (void)m, (void)id, (void)uuid;
}

/* libwayland aborts the client when an event arrives whose listener slot is NULL, so events of no
   interest still need an empty handler. */
static const struct org_kde_plasma_window_management_listener kManagerListener = {
    .show_desktop_changed = OnShowDesktop,
    .window = OnWindow,
    .stacking_order_changed = OnStacking,
    .stacking_order_uuid_changed = OnStackingUuids,
    .window_with_uuid = OnWindowUuid,
};

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
  (void)data, (void)version;
  if (strcmp(interface, org_kde_plasma_window_management_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, 1);
    /* Added in the same callback as the bind, so the window events that the bind sets off find
       their handler. */
    org_kde_plasma_window_management_add_listener(manager, &kManagerListener, NULL);
  }
}
static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}
static const struct wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

int main(int argc, char** argv) {
  char* end = NULL;
  /* 0 stands for every refusal: a wrong argument count, another verb, or text without a number.
     "12x" gives 12 but leaves `end` on the x, which the next test refuses. That test must look at
     pid first, because `end` is still NULL when strtoul was not called. */
  const unsigned long pid = argc == 3 && strcmp(argv[1], "close") == 0 ? strtoul(argv[2], &end, 10) : 0;
  if (pid == 0 || *end) {
    fputs(kUsage, stderr);
    return 2;
  }
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "window_tool: cannot connect to the Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, NULL);
  wl_display_roundtrip(display);
  if (!manager) {
    fprintf(stderr, "window_tool: the compositor offers no %s\n", org_kde_plasma_window_management_interface.name);
    return 1;
  }
  /* The windows, then their details. */
  wl_display_roundtrip(display);
  /* The trip before this one delivers the window events, during which OnWindow sends its
     get_window requests; this one brings the answers, pids among them. */
  wl_display_roundtrip(display);
  int closed = 0;
  for (int i = 0; i < windowCount; ++i) {
    if (pids[i] != pid) continue;
    org_kde_plasma_window_close(windows[i]);
    ++closed;
  }
  /* Requests wait in a client-side buffer; this sends them and returns once the compositor has
     processed them. A window may still be open afterwards, since its program decides how to act on
     the request. */
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  if (closed == 0) fprintf(stderr, "window_tool: process %lu has no window\n", pid);
  return closed > 0 ? 0 : 1;
}
