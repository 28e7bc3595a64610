#include "pc/dos_files.h"

#include <cerrno>
#include <cstring>

#include "pc/pc_state.h"

const FileOperations& DosFileOperations() { return pc.files; }

std::string DosErrorMessage(int error) {
    switch (error) {
    case ENOENT: return "File not found";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    case EACCES:
    case EPERM:
    case EROFS: return "Permission denied";
    case notAPlainFile: return "File access denied";
    default: return std::strerror(error);
    }
}
