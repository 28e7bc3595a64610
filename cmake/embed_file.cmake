# Turns a file into a C++ source holding its bytes: a function FUNCTION()
# (by default DefaultScoreFileBytes) returning them as a std::string_view.
if(NOT FUNCTION)
  set(FUNCTION DefaultScoreFileBytes)
endif()
file(READ ${INPUT} HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," BYTES "${HEX}")
file(WRITE ${OUTPUT}
"// Generated from ${INPUT}; do not edit.\n#include <string_view>\n\nstd::string_view ${FUNCTION}() {\n    static const unsigned char bytes[] = {${BYTES} 0};\n    return {reinterpret_cast<const char*>(bytes), sizeof bytes - 1};\n}\n")
