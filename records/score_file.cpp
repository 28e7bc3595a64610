#include "records/score_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/machine.h"
#include "records/score_reader.h"
#include "records/score_writer.h"

namespace {

// The whole file, or the errno of the failure.
int readWholeFile(const char* path, std::string& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[4096];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return error;
}

std::string numberLine(int16_t value) { return std::to_string(value) + "\r\n"; }
std::string textLine(const std::string& text) { return "\"" + text + "\"\r\n"; }

} // namespace

void loadRecordBook() {
    constexpr const char* place = "loadRecordBook";
    std::string bytes;
    if (const int error = readWholeFile(scoreFileName, bytes)) RunTimeError(fileErrorMessage(error), place);

    ScoreFieldReader reader{bytes};
    recordBook.arcadeHighScore = readNumberField(reader, place);
    recordBook.simHighScore = readNumberField(reader, place);
    recordBook.arcadeTrickFlips = readNumberField(reader, place);
    recordBook.arcadeTrickPoints = readNumberField(reader, place);
    recordBook.arcadeTrickName = readTextField(reader, place);
    recordBook.simTrickFlips = readNumberField(reader, place);
    recordBook.simTrickName = readTextField(reader, place);
    recordBook.simTrickPoints = readNumberField(reader, place);
    recordBook.simTrickPercent = readNumberField(reader, place);
}

std::string scoreFileText(const RecordBook& image) {
    return numberLine(image.arcadeHighScore) + numberLine(image.simHighScore) +
           numberLine(image.arcadeTrickFlips) + numberLine(image.arcadeTrickPoints) +
           textLine(image.arcadeTrickName) + numberLine(image.simTrickFlips) +
           textLine(image.simTrickName) + numberLine(image.simTrickPoints) +
           numberLine(image.simTrickPercent);
}

void writeScoreFile(const RecordBook& image) {
    if (const int error = saveFileSafely(scoreFileName, scoreFileText(image))) {
        RunTimeError(fileErrorMessage(error), "writeScoreFile");
    }
}
