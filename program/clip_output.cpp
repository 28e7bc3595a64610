/*
 * Turns the machine's picture into GIF frames at fixed emulated times. Each added frame is
 * compared with the picture kept in before_ and beforeColours_, only the differing rectangle goes
 * to the encoder, and then both are brought up to date for the next comparison. A failure or
 * Abandon drops the encoder and sets failed_, after which Refresh and Finish add nothing more.
 */
#include "program/clip_output.h"

#include <cstdio>
#include <cstring>

#include "kit/kit.h"
#include "pc/machine_profile.h"

bool ClipOutput::frameDue(int64_t lastRefresh) const {
    // The range is half open: a frame whose time is exactly toNs is not taken.
    const int64_t ns = ClipFrameNs(request_.fromNs, frame_);
    return ns < request_.toNs && RefreshAtOrBefore(ns) <= lastRefresh;
}

bool ClipOutput::Open() {
    std::string reason;
    // An encoder already made is kept, so add() can call this for each frame.
    if (encoder_ == nullptr && (encoder_ = CreateGifFile(request_.path, reason, operations_)) == nullptr) {
        fail(reason);
        return false;
    }
    return true;
}

void ClipOutput::Abandon() {
    encoder_.reset();
    failed_ = true;
}

void ClipOutput::Refresh(int64_t lastRefresh, const VideoState& card) {
    while (!failed_ && frameDue(lastRefresh)) add(card);
}

bool ClipOutput::Finish(const VideoState& card) {
    if (!failed_ && frame_ == 0) add(card);
    std::string reason;
    if (!failed_ && encoder_ != nullptr && !encoder_->Finish(reason)) fail(reason);
    encoder_.reset();
    return !failed_;
}

void ClipOutput::add(const VideoState& card) {
    if (!Open()) return;
    const uint8_t* now = ShownPageMemory(card);
    const ScanOutColours colours = ScanOutColoursOf(card);
    GifFrame frame;
    frame.delayHundredths = ClipFrameDelay(frame_);
    const bool first = before_.empty();
    // The first frame counts every row as changed, so that the copy below fills the whole of
    // before_.
    ClipRows indicesChanged{0, screenHeight - 1};
    if (first) {
        frame.place = {0, 0, screenWidth, screenHeight};
        before_.resize(static_cast<size_t>(screenWidth) * screenHeight);
    } else {
        indicesChanged = {};
        frame.place = ChangedRect(before_.data(), beforeColours_, now, colours, &indicesChanged);
        // A frame like the one before it still takes its place in time: one
        // pixel, as it was.
        if (frame.place.empty()) frame.place = {0, 0, 1, 1};
    }
    // This needs before_ as the last frame left it, so the new rows are copied in only afterwards.
    MakeClipFrameImage(first ? nullptr : before_.data(), beforeColours_, now, colours, frame.place, image_);
    frame.indices = image_.indices.data();
    frame.colours = image_.colours;
    frame.unchanged = image_.unchanged;
    // Only the rows whose indices changed (under another palette, an index
    // may change outside the rectangle to one of the same colour).
    if (!indicesChanged.empty()) {
        const size_t at = static_cast<size_t>(indicesChanged.first) * screenWidth;
        std::memcpy(before_.data() + at, now + at,
                    static_cast<size_t>(indicesChanged.last - indicesChanged.first + 1) * screenWidth);
    }
    beforeColours_ = colours;
    ++frame_;
    std::string reason;
    if (!encoder_->Add(frame, reason)) fail(reason);
}

void ClipOutput::fail(const std::string& reason) {
    std::fprintf(stderr, "farrowick: cannot write clip '%s': %s\n", request_.path.c_str(), reason.c_str());
    encoder_.reset(); // its pending file goes with it
    failed_ = true;
}
