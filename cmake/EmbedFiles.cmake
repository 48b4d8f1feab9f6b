# Script mode: writes OUTPUT, a C++ source with the bytes of each file in INPUTS ("|"-separated)
# and EmbeddedImages(), the table of them under their file names.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(arrays "")
set(rows "")
set(index 0)
foreach(input IN LISTS inputs)
  file(READ ${input} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  get_filename_component(name ${input} NAME)
  string(APPEND arrays "alignas(8) constexpr uint8_t kFile${index}[] = {  // ${name}\n${bytes}};\n")
  string(APPEND rows "    {\"${name}\", kFile${index}, sizeof kFile${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from assets/ by cmake/EmbedFiles.cmake; do not edit.
#include \"image/embedded.h\"

namespace {

${arrays}
constexpr EmbeddedData kTable[] = {
${rows}};

}  // namespace

EmbeddedTable EmbeddedImages() { return kTable; }
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
