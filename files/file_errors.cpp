/*
 * Turns a file operation's error number into words for the player, falling back on strerror.
 */
#include "files/file_errors.h"

#include <cstring>

std::string FileErrorText(int error) {
    switch (error) {
    case notAPlainFile: return "not a plain file (a folder, a pipe or a device)";
    case pipeWithoutWriter: return "a pipe that no program writes to";
    case pipeWithoutReader: return "a pipe that no program reads";
    case readingStopped: return "stopped before its end";
    // Copied into the returned string at once, since a later strerror call may overwrite its
    // buffer.
    default: return std::strerror(error);
    }
}
