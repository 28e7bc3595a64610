// GIF files through giflib, written as they come: the header, then for every
// frame its delay, the index that leaves a pixel unchanged, its rectangle
// and its colour table. The file loops.
// giflib hands its bytes to an output function, which writes them into a
// pending file of the files layer: the GIF appears whole at Finish, or not
// at all.
#include "program/gif_file.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <vector>

#include "files/file_errors.h"
#include "files/pending_file.h"
#include "kit/kit.h"

namespace {

// nullptr for a table GIF cannot hold (giflib also refuses one of a size
// that is not a power of two).
ColorMapObject* colourMapOf(std::span<const uint32_t> colours) {
    if (colours.size() > 256) return nullptr;
    GifColorType entries[256];
    for (size_t i = 0; i < colours.size(); ++i)
        entries[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                      static_cast<GifByteType>(colours[i])};
    return GifMakeMapObject(static_cast<int>(colours.size()), entries);
}

class GiflibFile : public GifEncoder {
public:
    GiflibFile() = default;
    GiflibFile(const GiflibFile&) = delete;
    GiflibFile& operator=(const GiflibFile&) = delete;
    // A file never finished is never renamed into place: its pending file goes.
    ~GiflibFile() override {
        if (gif_ != nullptr) {
            int ignored = 0;
            EGifCloseFile(gif_, &ignored);
        }
    }

    int Create(const std::string& path, const FileOperations& operations) { return file_.Create(path, operations); }

    bool Add(const GifFrame& frame, std::string& error) override {
        if (gif_ == nullptr && !begin(error)) return false;
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = frame.delayHundredths;
        control.TransparentColor = frame.unchanged ? *frame.unchanged : NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ColorMapObject* local = colourMapOf(frame.colours);
        bool ok =
            local != nullptr &&
            EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK &&
            EGifPutImageDesc(gif_, frame.place.x, frame.place.y, frame.place.w, frame.place.h, false, local) == GIF_OK;
        if (local != nullptr) GifFreeMapObject(local);
        // giflib keeps its own copy of a frame's colours until the next frame
        // with colours of its own: written out already, it is freed here.
        if (gif_->Image.ColorMap != nullptr) {
            GifFreeMapObject(gif_->Image.ColorMap);
            gif_->Image.ColorMap = nullptr;
        }
        for (int y = 0; ok && y < frame.place.h; ++y) {
            row_.assign(frame.indices + static_cast<size_t>(y) * frame.place.w,
                        frame.indices + static_cast<size_t>(y + 1) * frame.place.w);
            ok = EGifPutLine(gif_, row_.data(), frame.place.w) == GIF_OK;
        }
        return ok || failed(gif_->Error, error);
    }

    bool Finish(std::string& error) override {
        int code = D_GIF_SUCCEEDED;
        const bool closed = gif_ == nullptr || EGifCloseFile(gif_, &code) == GIF_OK;
        gif_ = nullptr;
        if (!closed) return failed(code, error);
        if (!flush()) return failed(E_GIF_ERR_WRITE_FAILED, error);
        writeErrno_ = file_.Commit();
        return writeErrno_ == 0 || failed(E_GIF_ERR_WRITE_FAILED, error);
    }

private:
    bool begin(std::string& error) {
        int code = 0;
        gif_ = EGifOpen(this, &GiflibFile::write, &code);
        if (gif_ == nullptr) return failed(code, error);
        EGifSetGifVersion(gif_, true);
        bool ok = EGifPutScreenDesc(gif_, screenWidth, screenHeight, 8, 0, nullptr) == GIF_OK;
        // The application extension that makes viewers play the clip again and again.
        static const GifByteType looping[] = {1, 0, 0};
        ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif_, 3, looping) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
        return ok || failed(gif_->Error, error);
    }

    // The reason of a failure: the system's for a failed write, giflib's otherwise.
    bool failed(int code, std::string& error) {
        error = writeErrno_ != 0                  ? FileErrorText(writeErrno_)
                : GifErrorString(code) != nullptr ? GifErrorString(code)
                                                  : "the GIF encoder failed";
        file_.Abandon();
        return false;
    }

    // giflib's bytes gather here and go to the file in large writes.
    static int write(GifFileType* gif, const GifByteType* bytes, int size) {
        auto* self = static_cast<GiflibFile*>(gif->UserData);
        if (self->writeErrno_ != 0) return 0;
        self->pending_.insert(self->pending_.end(), bytes, bytes + size);
        if (self->pending_.size() >= 1 << 16 && !self->flush()) return 0;
        return size;
    }
    bool flush() {
        if (writeErrno_ == 0)
            writeErrno_ = file_.Write({reinterpret_cast<const char*>(pending_.data()), pending_.size()});
        pending_.clear();
        return writeErrno_ == 0;
    }

    PendingFile file_;
    GifFileType* gif_ = nullptr;
    std::vector<GifPixelType> row_;
    std::vector<GifByteType> pending_;
    int writeErrno_ = 0;
};

} // namespace

bool GifEncoderBuiltIn() { return true; }

std::unique_ptr<GifEncoder> CreateGifFile(const std::string& path, std::string& error,
                                          const FileOperations& operations) {
    auto file = std::make_unique<GiflibFile>();
    if (const int failure = file->Create(path, operations)) {
        error = FileErrorText(failure);
        return nullptr;
    }
    return file;
}
