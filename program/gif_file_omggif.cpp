// GIF files in the browser's build, encoded by the page's own encoder
// (omggif's GifWriter, loaded by the worker of "Save clip" before the
// program, and lent to it by hosts/web/host_services.js): for every frame
// its delay, the index that leaves a pixel unchanged, its rectangle and its
// colour table; the file loops. Each
// frame's bytes come back from the encoder at once and go into a pending
// file of the files layer, as giflib's do natively: the GIF appears whole at
// Finish, or not at all. Where no encoder is loaded (the page's own program,
// Node) the build writes no GIF files.
#include "program/gif_file.h"

#include <vector>

#include "files/file_errors.h"
#include "files/pending_file.h"
#include "kit/kit.h"

extern "C" {
int farrowick_gif_loaded();
int farrowick_gif_begin(int width, int height);
int farrowick_gif_add(int x, int y, int w, int h, const uint8_t* indices, const uint32_t* colours, int colourCount,
                      int unchanged, int delay);
void farrowick_gif_end();
int farrowick_gif_waiting();
void farrowick_gif_take(char* to);
void farrowick_gif_drop();
}

namespace {

class OmggifFile : public GifEncoder {
public:
    OmggifFile() = default;
    OmggifFile(const OmggifFile&) = delete;
    OmggifFile& operator=(const OmggifFile&) = delete;
    // A file never finished is never renamed into place: its pending file goes.
    ~OmggifFile() override {
        if (begun_) farrowick_gif_drop();
    }

    int Create(const std::string& path, const FileOperations& operations) { return file_.Create(path, operations); }

    bool Add(const GifFrame& frame, std::string& error) override {
        if (!begun_) {
            begun_ = farrowick_gif_begin(screenWidth, screenHeight) != 0;
            if (!begun_) return failed("the GIF encoder refused the clip", error);
        }
        // The encoder's own "no index": -1.
        const int unchanged = frame.unchanged ? *frame.unchanged : -1;
        if (farrowick_gif_add(frame.place.x, frame.place.y, frame.place.w, frame.place.h, frame.indices,
                              frame.colours.data(), static_cast<int>(frame.colours.size()), unchanged,
                              frame.delayHundredths) == 0)
            return failed("the GIF encoder refused a frame", error);
        return flush(error);
    }

    bool Finish(std::string& error) override {
        if (!begun_) return failed("the clip has no frame", error);
        farrowick_gif_end();
        if (!flush(error)) return false;
        farrowick_gif_drop();
        begun_ = false;
        if (const int failure = file_.Commit()) return failed(FileErrorText(failure), error);
        return true;
    }

private:
    bool failed(const std::string& reason, std::string& error) {
        error = reason;
        file_.Abandon();
        return false;
    }

    // The encoder's bytes so far into the pending file.
    bool flush(std::string& error) {
        bytes_.resize(static_cast<size_t>(farrowick_gif_waiting()));
        farrowick_gif_take(bytes_.data());
        if (const int failure = file_.Write({bytes_.data(), bytes_.size()}))
            return failed(FileErrorText(failure), error);
        return true;
    }

    PendingFile file_;
    bool begun_ = false;
    std::vector<char> bytes_;
};

} // namespace

bool GifEncoderBuiltIn() { return farrowick_gif_loaded() != 0; }

std::unique_ptr<GifEncoder> CreateGifFile(const std::string& path, std::string& error,
                                          const FileOperations& operations) {
    auto file = std::make_unique<OmggifFile>();
    if (const int failure = file->Create(path, operations)) {
        error = FileErrorText(failure);
        return nullptr;
    }
    return file;
}
