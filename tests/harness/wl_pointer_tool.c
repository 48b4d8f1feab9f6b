/* wl_pointer_tool.c: a pointer for tests, driven through the compositor's virtual-pointer protocol. */
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual_pointer-client-protocol.h"

/* Turns words from the command line or standard input into virtual-pointer requests. After main
   has bound the globals and created the device, Step runs one step at a time and returns the
   number of words it used, which is how the argument loop advances. A "-" hands control to
   RunLines until end of input, and then any remaining arguments are run. The "seat" query branches
   off before a device is created, so its answer is not changed by this tool's own pointer. */
static const char kUsage[] =
    "usage: wl_pointer_tool STEP...\n"
    "  move DX DY          relative motion in layout pixels (fractions allowed)\n"
    "  to X Y W H          absolute: to X/W, Y/H of the layout\n"
    "  down | up | click   the left button\n"
    "  sleep MS\n"
    "  -                   then one step a line from standard input, each answered \"ok\" or \"error\"\n"
    "Connects to WAYLAND_DISPLAY; one device for the whole run.\n"
    "wl_pointer_tool seat: prints what the seat offers clients now (\"pointer\", \"keyboard\"), one a line.\n";

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;
static uint32_t seatCapabilities;
/* Tells a seat without devices, which reports capabilities 0, from no answer at all: the first
   prints nothing and exits 0, the second exits 1. */
static int seatAnswered;

static void OnCapabilities(void* data, struct wl_seat* s, uint32_t capabilities) {
  (void)data;
  (void)s;
  seatCapabilities = capabilities;
  seatAnswered = 1;
}

static void OnSeatName(void* data, struct wl_seat* s, const char* name) {
  (void)data;
  (void)s;
  (void)name;
}

static const struct wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
    /* Binds the lower of the offered version and 2, so 1 gives 1 and 7 gives 2: binding above the
       offer is a protocol error, and version 2 has just the two events the listener handles. With
       several seats the first one is kept. */
    seat = wl_registry_bind(registry, name, &wl_seat_interface, version < 2 ? version : 2);
    wl_seat_add_listener(seat, &kSeatListener, NULL);
  }
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

static uint32_t NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  /* Milliseconds from an arbitrary start: 5 s and 250000000 ns give 5250. The cast wraps about
     every 49.7 days. */
  return (uint32_t)((uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u);
}

static void Button(struct zwlr_virtual_pointer_v1* pointer, uint32_t state) {
  zwlr_virtual_pointer_v1_button(pointer, NowMs(), BTN_LEFT, state);
  /* A frame closes a group of pointer events, so a press and a release each form a group of their
     own. */
  zwlr_virtual_pointer_v1_frame(pointer);
}

/* Runs one step from `words`; how many words it took, or 0 when they make no step. */
static int Step(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer, char** words, int count) {
  if (count < 1) return 0;
  char* end = NULL;
  /* A known word with too few operands, such as "move 5", fails every test here and reaches the
     final return 0. */
  if (strcmp(words[0], "move") == 0 && count >= 3) {
    const double dx = strtod(words[1], &end);
    if (*end) return 0;
    const double dy = strtod(words[2], &end);
    if (*end) return 0;
    zwlr_virtual_pointer_v1_motion(pointer, NowMs(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    zwlr_virtual_pointer_v1_frame(pointer);
    /* A lost connection also returns 0, so callers cannot tell it from a malformed step by this
       value alone. */
    return wl_display_roundtrip(display) < 0 ? 0 : 3;
  }
  if (strcmp(words[0], "to") == 0 && count >= 5) {
    unsigned long v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = strtoul(words[1 + i], &end, 10);
      if (*end) return 0;
    }
    /* The far edge is allowed: with W 1024, X may be 1024 but not 1025. Zero extents are refused
       because the position is the fraction X/W, Y/H. */
    if (v[2] == 0 || v[3] == 0 || v[0] > v[2] || v[1] > v[3]) return 0;
    zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMs(), (uint32_t)v[0], (uint32_t)v[1], (uint32_t)v[2],
                                            (uint32_t)v[3]);
    zwlr_virtual_pointer_v1_frame(pointer);
    return wl_display_roundtrip(display) < 0 ? 0 : 5;
  }
  if (strcmp(words[0], "down") == 0 || strcmp(words[0], "up") == 0) {
    Button(pointer, strcmp(words[0], "down") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    return wl_display_roundtrip(display) < 0 ? 0 : 1;
  }
  if (strcmp(words[0], "click") == 0) {
    /* Both halves go out together with no hold time between them; "down", "sleep 50", "up" makes a
       longer press. */
    Button(pointer, WL_POINTER_BUTTON_STATE_PRESSED);
    Button(pointer, WL_POINTER_BUTTON_STATE_RELEASED);
    return wl_display_roundtrip(display) < 0 ? 0 : 1;
  }
  if (strcmp(words[0], "sleep") == 0 && count >= 2) {
    const long ms = strtol(words[1], &end, 10);
    if (*end || ms < 0) return 0;
    /* Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns. */
    const struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, NULL);
    return 2;
  }
  return 0;
}

/* Steps from standard input, one a line, each answered so the caller knows it has reached the compositor. */
static int RunLines(struct wl_display* display, struct zwlr_virtual_pointer_v1* pointer) {
  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    char* words[8];
    int count = 0;
    /* strtok cuts `line` in place, so the words are valid only until the next fgets. */
    for (char* w = strtok(line, " \t\r\n"); w && count < 8; w = strtok(NULL, " \t\r\n")) words[count++] = w;
    /* A blank line gets no answer, so a caller must not wait for one. */
    if (count == 0) continue;
    const int used = Step(display, pointer, words, count);
    /* A line holds exactly one step. "down up" uses 1 word of 2 and is answered "error", though
       the press has already been sent. */
    printf(used == count ? "ok\n" : "error\n");
    /* Standard output to a pipe is block-buffered; without the flush the caller would wait for an
       answer still held here. */
    fflush(stdout);
    /* A malformed step leaves the loop running; a connection error ends it. */
    if (wl_display_get_error(display)) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2 || strcmp(argv[1], "--help") == 0) {
    fputs(kUsage, argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "wl_pointer_tool: cannot connect to the Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, NULL);
  wl_display_roundtrip(display);
  if (strcmp(argv[1], "seat") == 0) {
    wl_display_roundtrip(display);  /* the seat's first capabilities come after its binding */
    const int answered = seat && seatAnswered;
    if (answered && (seatCapabilities & WL_SEAT_CAPABILITY_POINTER)) puts("pointer");
    if (answered && (seatCapabilities & WL_SEAT_CAPABILITY_KEYBOARD)) puts("keyboard");
    if (!answered) fprintf(stderr, "wl_pointer_tool: the compositor offers no seat\n");
    wl_display_disconnect(display);
    return answered ? 0 : 1;
  }
  if (!manager) {
    fprintf(stderr, "wl_pointer_tool: the compositor offers no %s\n", zwlr_virtual_pointer_manager_v1_interface.name);
    wl_display_disconnect(display);
    return 1;
  }
  /* The NULL seat leaves the choice of seat to the compositor. */
  struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, NULL);
  wl_display_roundtrip(display);

  int status = 0;
  /* `i` moves by the words each step used: "move 3 4 click" takes it from 1 to 4 to 5. A failed
     step uses 0, and the status it sets ends the loop. */
  for (int i = 1; i < argc && status == 0;) {
    if (strcmp(argv[i], "-") == 0) {
      status = RunLines(display, pointer);
      ++i;
      continue;
    }
    const int used = Step(display, pointer, argv + i, argc - i);
    if (used == 0) {
      fprintf(stderr, "wl_pointer_tool: bad or failed step at \"%s\"\n%s", argv[i], kUsage);
      status = 2;
    }
    i += used;
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  zwlr_virtual_pointer_manager_v1_destroy(manager);
  wl_display_roundtrip(display);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return status;
}
