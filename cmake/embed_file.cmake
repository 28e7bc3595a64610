# Turns a file into a C++ source holding its bytes: DefaultScoreFileBytes().
file(READ ${INPUT} HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," BYTES "${HEX}")
file(WRITE ${OUTPUT}
"// Generated from the shipped score file; do not edit.\n#include <string_view>\n\nstd::string_view DefaultScoreFileBytes() {\n    static const char bytes[] = {${BYTES} 0};\n    return {bytes, sizeof bytes - 1};\n}\n")
