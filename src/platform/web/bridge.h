// bridge.h -- the calls between the program and its page, listed once. The build reads these
// lists: the program's exports for the linker (cmake/Web.cmake), the page's copy of both in
// constants.mjs (tools/web/page_constants.cpp), and the page's build checks that the page calls
// nothing the program does not export and answers every call the program makes (cmake/WebPage.cmake).
#pragma once

// What the page calls: CALL(name, result, parameters), defined in src/web_main.cpp.
#define VESTIGON_PROGRAM_CALLS(CALL)                                                   \
  CALL(vestigon_start, int, (int answer, int clickX, int clickY))                      \
  CALL(vestigon_touch_stick, void, (double dx, double dy))                             \
  CALL(vestigon_touch_look, void, (double fromX, double fromY, double toX, double toY)) \
  CALL(vestigon_mouse_move, void, (double dx, double dy))                              \
  CALL(vestigon_pointer_moved_by_page, void, (double dx, double dy, double atMs))      \
  CALL(vestigon_pads_connected, void, (int connected))                                 \
  CALL(vestigon_close, void, ())                                                       \
  CALL(vestigon_frames_run, double, ())                                                \
  CALL(vestigon_deadlines_passed, double, ())

// What the program calls on the page's object (Module.page, program.mjs), from web_platform.cpp.
#define VESTIGON_PAGE_CALLBACKS(BACK) \
  BACK(show)                          \
  BACK(scale)                         \
  BACK(hidePointer)                   \
  BACK(lockChanged)                   \
  BACK(ended)                         \
  BACK(padUsed)

#define VESTIGON_DECLARE_CALL(name, result, parameters) extern "C" result name parameters;
VESTIGON_PROGRAM_CALLS(VESTIGON_DECLARE_CALL)
#undef VESTIGON_DECLARE_CALL
