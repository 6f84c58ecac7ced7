// The video module (libbonk_video.so): VideoDecoder's work over libavformat, libavcodec and libswscale,
// loaded by the first VideoDecoder::Open (VideoDecoder.cpp), so a program that never plays a video never
// loads those libraries.
#include "engine/video/detail/VideoBackend.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "engine/Log.h"

namespace Engine {
namespace {

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// The codecs promotion videos come in. Anything else is refused before a decoder is opened, so a stray
// file (an image with a video extension, an exotic codec) gets one clear answer.
bool IsPlayableCodec(AVCodecID id) {
    return id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_VP9 || id == AV_CODEC_ID_VP8;
}

}  // namespace

/// A decoder over libav.
class LibavDecoder final : public detail::VideoBackend {
public:
    LibavDecoder();
    ~LibavDecoder() override;
    bool Open(const std::string& path, std::string* error, int maxWidth, int maxHeight) override;
    void Close() override;
    bool isOpen() const override;
    int width() const override;
    int height() const override;
    double frameRate() const override;
    double duration() const override;
    std::string codecName() const override;
    bool hasAudio() const override;
    bool Next(VideoFrame& out, std::string* error) override;
    bool Rewind(std::string* error) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The libav state behind one open video. A non-null codec is what counts as open, so an Open that
// fails part way must end in Free.
struct LibavDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    // Index of the chosen video stream in format->streams, or -1 while nothing is open.
    int stream = -1;
    // Size of the pictures handed out, fixed by Open after its limits are applied; the coded size
    // may be larger.
    int outWidth = 0;
    int outHeight = 0;
    bool audio = false;
    bool draining = false;  // the demuxer is at its end; the decoder is giving out what it still holds
    // Seconds per timestamp unit of the video stream. Free leaves this and startPts alone, as Open
    // sets both before it succeeds.
    double timeBase = 0.0;
    // The stream's first timestamp, in timeBase units: subtracted from picture times so they count
    // from zero, and the place Rewind seeks to.
    int64_t startPts = 0;

    // Returns to the closed state from any stage of a partial Open, and may be called repeatedly.
    // The libav calls that take an address null the pointer themselves; sws_freeContext takes it
    // by value, so scaler is reset by hand.
    void Free() {
        if (scaler != nullptr) sws_freeContext(scaler);
        scaler = nullptr;
        if (frame != nullptr) av_frame_free(&frame);
        if (packet != nullptr) av_packet_free(&packet);
        if (codec != nullptr) avcodec_free_context(&codec);
        if (format != nullptr) avformat_close_input(&format);
        stream = -1;
        outWidth = outHeight = 0;
        audio = false;
        draining = false;
    }
};

LibavDecoder::LibavDecoder() : m_impl(std::make_unique<Impl>()) {}
LibavDecoder::~LibavDecoder() { m_impl->Free(); }

bool LibavDecoder::Open(const std::string& path, std::string* error, int maxWidth, int maxHeight) {
    // The libraries print their own diagnostics to stderr; ours say the same in one line, so theirs only
    // show with logging on.
    static std::once_flag quiet;
    // The libav log level is process-wide, so the first Open in the process sets it for all
    // decoders; a later change of Log::Enabled() has no effect here.
    std::call_once(quiet, [] { av_log_set_level(Log::Enabled() ? AV_LOG_WARNING : AV_LOG_QUIET); });
    Impl& d = *m_impl;
    // Opening again drops the previous video first, even if the new one then fails to open.
    d.Free();
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = "cannot play " + path + ": " + why;
        d.Free();
        return false;
    };
    int rc = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr);
    if (rc < 0) return fail(AvError(rc));
    // Some containers say too little in their header, so this reads ahead into the packets to fill
    // in the stream parameters.
    rc = avformat_find_stream_info(d.format, nullptr);
    if (rc < 0) return fail("unreadable stream information (" + AvError(rc) + ")");
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d.stream < 0) return fail("no video stream");
    AVStream* s = d.format->streams[d.stream];
    if (!IsPlayableCodec(s->codecpar->codec_id))
        return fail(std::string("unsupported codec ") + avcodec_get_name(s->codecpar->codec_id) +
                    " (H.264 or VP9 expected)");
    if (decoder == nullptr) return fail(std::string("no decoder for ") + avcodec_get_name(s->codecpar->codec_id));
    // Audio is only detected, not decoded: Next drops every packet outside the video stream.
    d.audio = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;

    d.codec = avcodec_alloc_context3(decoder);
    if (d.codec == nullptr) return fail("out of memory");
    // Carries over the picture size and the codec's setup data, which containers such as MP4 keep
    // outside the packets; the decoder needs them before avcodec_open2.
    rc = avcodec_parameters_to_context(d.codec, s->codecpar);
    if (rc < 0) return fail(AvError(rc));
    d.codec->thread_count = 1;  // the caller's worker thread is the decoding thread
    rc = avcodec_open2(d.codec, decoder, nullptr);
    if (rc < 0) return fail("decoder refused the stream (" + AvError(rc) + ")");
    if (d.codec->width <= 0 || d.codec->height <= 0) return fail("no picture size");

    d.outWidth = d.codec->width;
    d.outHeight = d.codec->height;
    // Only shrinks, keeping the aspect ratio, and only when both limits are positive. Shrunk sides
    // are rounded down to even numbers, at least 2: 1000x750 within 500x500 scales by 0.5 to
    // 500x375 and ends as 500x374.
    if (maxWidth > 0 && maxHeight > 0 && (d.outWidth > maxWidth || d.outHeight > maxHeight)) {
        const double scale = std::min(static_cast<double>(maxWidth) / d.outWidth, static_cast<double>(maxHeight) / d.outHeight);
        d.outWidth = std::max(2, static_cast<int>(d.outWidth * scale) & ~1);
        d.outHeight = std::max(2, static_cast<int>(d.outHeight * scale) & ~1);
    }
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (d.packet == nullptr || d.frame == nullptr) return fail("out of memory");
    d.timeBase = av_q2d(s->time_base);
    d.startPts = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
    return true;
}

void LibavDecoder::Close() { m_impl->Free(); }
bool LibavDecoder::isOpen() const { return m_impl->codec != nullptr; }
int LibavDecoder::width() const { return m_impl->outWidth; }
int LibavDecoder::height() const { return m_impl->outHeight; }

double LibavDecoder::frameRate() const {
    if (!isOpen()) return 0.0;
    const AVRational r = m_impl->format->streams[m_impl->stream]->avg_frame_rate;
    // An unknown rate is stored as 0/0, which would otherwise divide by zero.
    return r.den == 0 ? 0.0 : av_q2d(r);
}

// Prefers the stream's own length, counted in its time base, and falls back to the container's,
// counted in microseconds: 2500000 gives 2.5 seconds. Zero means unknown or closed.
double LibavDecoder::duration() const {
    if (!isOpen()) return 0.0;
    const AVStream* s = m_impl->format->streams[m_impl->stream];
    if (s->duration != AV_NOPTS_VALUE) return static_cast<double>(s->duration) * m_impl->timeBase;
    if (m_impl->format->duration != AV_NOPTS_VALUE) return static_cast<double>(m_impl->format->duration) / AV_TIME_BASE;
    return 0.0;
}

std::string LibavDecoder::codecName() const { return isOpen() ? avcodec_get_name(m_impl->codec->codec_id) : ""; }
bool LibavDecoder::hasAudio() const { return m_impl->audio; }

// Decodes the next picture into `out` as RGBA. False means either the end or a failure, and only
// the error text tells them apart: it is cleared first and stays empty at the end.
bool LibavDecoder::Next(VideoFrame& out, std::string* error) {
    Impl& d = *m_impl;
    if (error != nullptr) error->clear();
    if (!isOpen()) {
        if (error != nullptr) *error = "no video open";
        return false;
    }
    // Takes a finished picture if there is one, otherwise feeds one packet and asks again. One
    // packet need not yield a picture, because decoders hold some back for reordering.
    for (;;) {
        int rc = avcodec_receive_frame(d.codec, d.frame);
        if (rc == 0) break;
        if (rc == AVERROR_EOF) return false;
        if (rc != AVERROR(EAGAIN)) {
            if (error != nullptr) *error = "decoding failed (" + AvError(rc) + ")";
            return false;
        }
        // After the flush nothing more can be fed, so a request for input ends the video instead
        // of looping.
        if (d.draining) return false;
        // The decoder wants more input: the next packet of our stream, or the end-of-stream flush.
        for (;;) {
            rc = av_read_frame(d.format, d.packet);
            if (rc < 0) {
                d.draining = true;
                // A null packet starts the flush: the next receives give out the pictures still
                // held, then AVERROR_EOF.
                avcodec_send_packet(d.codec, nullptr);
                break;
            }
            if (d.packet->stream_index != d.stream) {
                // Each packet read holds a reference to its data, so skipped ones must be released
                // too.
                av_packet_unref(d.packet);
                continue;
            }
            rc = avcodec_send_packet(d.codec, d.packet);
            av_packet_unref(d.packet);
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                if (error != nullptr) *error = "bad packet (" + AvError(rc) + ")";
                return false;
            }
            break;
        }
    }
    const int64_t pts = d.frame->best_effort_timestamp == AV_NOPTS_VALUE ? d.frame->pts : d.frame->best_effort_timestamp;
    // With a time base of 1/1000 and startPts 500, a pts of 1500 gives 1.0 second. A picture
    // without a timestamp gets 0.
    out.time = pts == AV_NOPTS_VALUE ? 0.0 : static_cast<double>(pts - d.startPts) * d.timeBase;
    // Reuses the scaler while size and format stay the same and replaces it if the stream changes
    // either midway; the output size does not change.
    d.scaler = sws_getCachedContext(d.scaler, d.frame->width, d.frame->height, static_cast<AVPixelFormat>(d.frame->format),
                                    d.outWidth, d.outHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (d.scaler == nullptr) {
        av_frame_unref(d.frame);
        if (error != nullptr) *error = "cannot convert the picture format";
        return false;
    }
    out.image.width = d.outWidth;
    out.image.height = d.outHeight;
    // Four bytes per pixel without row padding: 960x540 takes 2073600 bytes. The cast makes the
    // whole product size_t rather than int.
    out.image.pixels.resize(static_cast<size_t>(d.outWidth) * d.outHeight * 4);
    uint8_t* planes[4] = {out.image.pixels.data(), nullptr, nullptr, nullptr};
    int strides[4] = {d.outWidth * 4, 0, 0, 0};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, d.frame->height, planes, strides);
    av_frame_unref(d.frame);
    return true;
}

bool LibavDecoder::Rewind(std::string* error) {
    Impl& d = *m_impl;
    if (!isOpen()) {
        if (error != nullptr) *error = "no video open";
        return false;
    }
    // The backward flag lands on a keyframe at or before the start, since decoding cannot begin
    // between keyframes.
    const int rc = av_seek_frame(d.format, d.stream, d.startPts, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        if (error != nullptr) *error = "cannot seek (" + AvError(rc) + ")";
        return false;
    }
    // Drops pictures held from the old position and ends the flush state, in which the decoder
    // would refuse new packets.
    avcodec_flush_buffers(d.codec);
    d.draining = false;
    return true;
}

}  // namespace Engine

/// The module's one entry point, looked up by VideoDecoder::Open.
extern "C" __attribute__((visibility("default"))) Engine::detail::VideoBackend* BonkCreateVideoBackend() {
    // The caller owns the result; VideoDecoder::Open puts it in a unique_ptr.
    return new Engine::LibavDecoder();
}
