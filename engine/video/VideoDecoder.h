#pragma once
// VideoDecoder: one video file read frame by frame with libavformat/libavcodec, each frame converted by
// libswscale to RGBA8 at the stream's size (or fitted into a maximum size). MP4 with H.264 and WebM with
// VP9 (VP8 too) are what the promotions ship; any other container or codec is refused with a reason.
// Audio streams are noted (hasAudio) but not decoded. The decoding lives in the video module
// (libbonk_video.so, see Modules.h), loaded by the first Open; without it Open answers false with the reason.
//
// Ownership: owns the demuxer, the decoder and the scaler. Not thread-safe: one thread uses an instance at a
// time (VideoPlayer hands it to its worker thread).
#include <memory>
#include <string>

#include "engine/render/PixelImage.h"

namespace Engine {

/// One decoded picture and when it is shown, in seconds from the start of the file.
struct VideoFrame {
    PixelImage image;   ///< RGBA8, rows top to bottom.
    double time = 0.0;  ///< Presentation time in seconds (from the stream's first frame).
};

/// Reads and decodes one video file.
class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// Opens `path` and its best video stream. Frames come out at the stream's size, shrunk (keeping the
    /// aspect, even sizes) to fit maxWidth × maxHeight when those are positive. False with a reason in
    /// `error` ("cannot play <path>: ...") when the file is missing, not a media file, holds no video
    /// stream, or its codec is not one we play.
    bool Open(const std::string& path, std::string* error = nullptr, int maxWidth = 0, int maxHeight = 0);
    /// Frees everything; a later Open starts afresh.
    void Close();
    /// True between a successful Open and Close.
    bool isOpen() const;

    /// Output size in pixels (0 before Open).
    int width() const;
    int height() const;
    /// Frames per second the stream declares (0 when unknown).
    double frameRate() const;
    /// Length in seconds as the container declares it (0 when unknown).
    double duration() const;
    /// Codec name ("h264", "vp9").
    std::string codecName() const;
    /// True when the file also carries an audio stream.
    bool hasAudio() const;

    /// Decodes the next frame into `out`. False at the end of the stream (`error` left empty) or on a
    /// decoding failure (reason in `error`). `out.image` keeps its buffer between calls.
    bool Next(VideoFrame& out, std::string* error = nullptr);
    /// Seeks back to the first frame. False (with `error`) when the file cannot seek.
    bool Rewind(std::string* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace Engine
