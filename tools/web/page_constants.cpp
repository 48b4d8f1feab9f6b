// page_constants.cpp -- the program's constants the page needs before the program is loaded, as
// an ES module: the question's caption and text, its answers, the picture's size, the standard
// pad's buttons, and the calls between the program and the page (bridge.h).
//   page_constants OUT.mjs   (built for WebAssembly, run under Node.js by the build)
#include <cstdio>

#include "app/program.h"
#include "platform/input/pad.h"
#include "platform/web/bridge.h"
#include "canvas/canvas.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: page_constants OUT.mjs\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "page_constants: cannot write %s\n", argv[1]);
    return 1;
  }
  // The texts are plain ASCII, so JSON's quoting is the program's own.
  std::fprintf(out,
               "// constants.mjs -- made by the build from the program's own constants (tools/web/page_constants.cpp).\n"
               "export const title = \"%s\";\n"
               "export const question = \"%s\";\n"
               "export const answers = { yes: %d, no: %d, cancel: %d };\n"
               "export const picture = { width: %d, height: %d };\n",
               kTitle, kQuestion, Answer::Yes, Answer::No, Answer::Cancel, Canvas::kWidth, Canvas::kHeight);
  // A is the question's alone: the game takes no button but Back.
  std::fprintf(out, "export const standardPad = { mapping: \"%s\", a: %d, up: %d, down: %d, left: %d, right: %d };\n",
               StandardPad::kMapping, StandardPad::A, StandardPad::Up, StandardPad::Down, StandardPad::Left,
               StandardPad::Right);
#define VESTIGON_NAME(name, ...) " '" #name "',"
  std::fputs("export const programCalls = [" VESTIGON_PROGRAM_CALLS(VESTIGON_NAME) " ];\n", out);
  std::fputs("export const pageCallbacks = [" VESTIGON_PAGE_CALLBACKS(VESTIGON_NAME) " ];\n", out);
#undef VESTIGON_NAME
  return std::fclose(out) == 0 ? 0 : 1;
}
