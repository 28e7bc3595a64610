// The program's entry: everything happens in RunProgram.
#include <string>
#include <vector>

#include "platform/program.h"

int main(int argc, char** argv) {
    return RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}
