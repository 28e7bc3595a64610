// GIF files through giflib, written as they come: the header and the first
// frame's colours, then for every frame its delay and its rectangle, with its
// own colour table where its colours are not the file's. The file loops.
#include "program/gif_file.h"

#include <gif_lib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "kit/kit.h"

namespace {

ColorMapObject* colourMapOf(const ScanOutColours& colours) {
    GifColorType entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                      static_cast<GifByteType>(colours[i])};
    return GifMakeMapObject(256, entries);
}

class GiflibFile : public GifEncoder {
public:
    explicit GiflibFile(int fd) : fd_(fd) {}
    ~GiflibFile() override {
        if (gif_ != nullptr) {
            int ignored = 0;
            EGifCloseFile(gif_, &ignored);
        }
        if (fd_ >= 0) ::close(fd_);
    }

    bool Add(const GifFrame& frame, std::string& error) override {
        if (gif_ == nullptr && !begin(*frame.colours, error)) return false;
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = frame.delayHundredths;
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        const bool ownColours = *frame.colours != fileColours_;
        ColorMapObject* local = ownColours ? colourMapOf(*frame.colours) : nullptr;
        bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK &&
                  EGifPutImageDesc(gif_, frame.place.x, frame.place.y, frame.place.w, frame.place.h, false, local) ==
                      GIF_OK;
        if (local != nullptr) GifFreeMapObject(local);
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
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) return failed(E_GIF_ERR_WRITE_FAILED, error);
        return true;
    }

private:
    bool begin(const ScanOutColours& colours, std::string& error) {
        int code = 0;
        gif_ = EGifOpen(this, &GiflibFile::write, &code);
        if (gif_ == nullptr) return failed(code, error);
        EGifSetGifVersion(gif_, true);
        fileColours_ = colours;
        ColorMapObject* global = colourMapOf(colours);
        bool ok = EGifPutScreenDesc(gif_, screenWidth, screenHeight, 8, 0, global) == GIF_OK;
        GifFreeMapObject(global);
        // The application extension that makes viewers play the clip again and again.
        static const GifByteType looping[] = {1, 0, 0};
        ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
             EGifPutExtensionBlock(gif_, 3, looping) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
        return ok || failed(gif_->Error, error);
    }

    // The reason of a failure: the system's for a failed write, giflib's otherwise.
    bool failed(int code, std::string& error) const {
        error = writeErrno_ != 0 ? std::strerror(writeErrno_)
                : code == E_GIF_ERR_WRITE_FAILED && errno != 0 ? std::strerror(errno)
                : GifErrorString(code) != nullptr ? GifErrorString(code)
                                                  : "the GIF encoder failed";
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
        size_t done = 0;
        while (writeErrno_ == 0 && done < pending_.size()) {
            const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
            if (n > 0) done += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR) writeErrno_ = errno;
            else if (n == 0) writeErrno_ = EIO;
        }
        pending_.clear();
        return writeErrno_ == 0;
    }

    int fd_ = -1;
    GifFileType* gif_ = nullptr;
    ScanOutColours fileColours_{};
    std::vector<GifPixelType> row_;
    std::vector<GifByteType> pending_;
    int writeErrno_ = 0;
};

} // namespace

bool GifEncoderBuiltIn() { return true; }

std::unique_ptr<GifEncoder> CreateGifFile(const std::string& path, std::string& error) {
    // Opened without waiting (a pipe with no reader would hold the open for
    // ever), and only a plain file is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = "not a plain file";
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<GiflibFile>(fd);
}
