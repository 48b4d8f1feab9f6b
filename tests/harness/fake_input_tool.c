/* fake_input_tool.c: a person's pointer and keys for tests, through KWin's fake-input protocol.
 * The compositor makes one input device for each client bound to the protocol and removes it when
 * the client goes: this process is a mouse (and keyboard) plugged in for as long as it runs. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "fake_input-client-protocol.h"

/* Turns lines of text into pointer and key requests to the compositor, one step at a time. main
   connects, and the registry listener fills the shared `input` during the first roundtrip; Step
   uses it unchecked, so main gives up before reading any line if it is still null. Step only
   queues a request, and the roundtrip main makes after it sends the request and waits until the
   compositor has handled it. That is why a caller that reads each answer before writing its next
   line keeps its steps in order. */
static const char kUsage[] =
    "usage: fake_input_tool\n"
    "One step a line on standard input, each answered \"ok\" once the compositor has it, or \"error\":\n"
    "  move DX DY      relative motion in layout pixels\n"
    "  to X Y          absolute, in layout pixels\n"
    "  down | up       the left button\n"
    "  key CODE DOWN   a key by its evdev code, 1 down, 0 up\n"
    "Connects to WAYLAND_DISPLAY; the device lives until standard input ends.\n";

enum { kLeftButton = 0x110 }; /* BTN_LEFT */

static struct org_kde_kwin_fake_input* input;

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
  (void)data;
  /* The keyboard_key request came with version 4 of this interface, so an older global is passed
     over and `input` stays null. */
  if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
  }
}

/* Nothing to do here, but libwayland aborts on an event whose listener slot is null, so the slot
   must be filled. */
static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

/* Whether the words make a step; sent when they do. */
static int Step(char** words, int count) {
  char* end = NULL;
  if ((strcmp(words[0], "move") == 0 || strcmp(words[0], "to") == 0) && count == 3) {
    const double x = strtod(words[1], &end);
    /* `end` must reach the end of the word: "12" passes, while "12px" stops at 'p' and nothing is
       sent. */
    if (*end) return 0;
    const double y = strtod(words[2], &end);
    if (*end) return 0;
    if (words[0][0] == 'm') {
      /* The wire format is 24.8 fixed point: 1.5 goes out as 384, and steps finer than 1/256 are
         lost. */
      org_kde_kwin_fake_input_pointer_motion(input, wl_fixed_from_double(x), wl_fixed_from_double(y));
    } else {
      org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_double(x), wl_fixed_from_double(y));
    }
    return 1;
  }
  if ((strcmp(words[0], "down") == 0 || strcmp(words[0], "up") == 0) && count == 1) {
    org_kde_kwin_fake_input_button(input, kLeftButton,
                                   words[0][0] == 'd' ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    return 1;
  }
  if (strcmp(words[0], "key") == 0 && count == 3) {
    const unsigned long code = strtoul(words[1], &end, 10);
    if (*end) return 0;
    const unsigned long down = strtoul(words[2], &end, 10);
    if (*end || down > 1) return 0;
    org_kde_kwin_fake_input_keyboard_key(input, (uint32_t)code, (uint32_t)down);
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 1) {
    fputs(kUsage, strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    return strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "fake_input_tool: cannot connect to the Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, NULL);
  wl_display_roundtrip(display);
  if (!input) {
    fprintf(stderr, "fake_input_tool: the compositor offers no %s of version 4\n", org_kde_kwin_fake_input_interface.name);
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(input, "vestigon tests", "a person's pointer and keys");
  printf(wl_display_roundtrip(display) < 0 ? "error\n" : "ok\n");
  /* Into a pipe stdout is block buffered, so without the flush a caller waiting for the answer
     would never see it. */
  fflush(stdout);
  char line[256];
  while (fgets(line, sizeof line, stdin)) {
    char* words[8];
    int count = 0;
    for (char* w = strtok(line, " \t\r\n"); w && count < 8; w = strtok(NULL, " \t\r\n")) words[count++] = w;
    /* A blank line gets no answer at all, neither "ok" nor "error". */
    if (count == 0) continue;
    const int sent = Step(words, count);
    printf(sent && wl_display_roundtrip(display) >= 0 ? "ok\n" : "error\n");
    fflush(stdout);
    /* A malformed step answers "error" and the loop goes on; a display error is fatal to the
       connection, so the tool ends. */
    if (wl_display_get_error(display)) return 1;
  }
  wl_display_disconnect(display);
  return 0;
}
