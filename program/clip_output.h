// --clip: the run's pictures as an animated GIF, 30 frames a second of
// emulated time between --clip-from and --clip-to. Frame k is the picture
// --shot would take at its time (ClipFrameNs), with the colours of the DAC
// then; each frame holds only the rectangle that changed since the one before,
// in a colour table of its own (MakeClipFrameImage).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kit/scan_out.h"
#include "kit/video_state.h"
#include "program/clip_frames.h"
#include "program/gif_file.h"

struct ClipRequest {
    std::string path;
    int64_t fromNs = 0;
    int64_t toNs = std::numeric_limits<int64_t>::max(); // frames before it
};

class ClipOutput {
public:
    explicit ClipOutput(ClipRequest request, const FileOperations& operations = {})
        : request_(std::move(request)), operations_(operations) {}

    // Makes the clip's pending file before the run, so that a path that
    // cannot be written is found at once. False (with the message on
    // standard error) when it cannot be made.
    bool Open();

    // At a scan-out of the refreshes up to lastRefresh: the frames whose
    // refresh has come get the card's picture.
    void Refresh(int64_t lastRefresh, const VideoState& card);
    // At the end of the run: a clip whose time never came gets the last
    // picture as its one frame. False (with the message on standard error)
    // when the clip could not be written.
    bool Finish(const VideoState& card);

    // A run stopped before its end: the clip is left unwritten, its pending
    // file removed, and whatever was at its path stays.
    void Abandon();

    int64_t FramesWritten() const { return frame_; }

private:
    bool frameDue(int64_t lastRefresh) const;
    void add(const VideoState& card);
    void fail(const std::string& reason);

    ClipRequest request_;
    FileOperations operations_;
    std::unique_ptr<GifEncoder> encoder_;
    bool failed_ = false;
    int64_t frame_ = 0; // the number of the next frame
    std::vector<uint8_t> before_;  // the last frame's indices, the whole picture
    ScanOutColours beforeColours_{};
    ClipFrameImage image_; // the frame being added
};
