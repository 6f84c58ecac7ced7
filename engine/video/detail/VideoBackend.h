#pragma once
// VideoBackend: what VideoDecoder asks of the decoding module (libbonk_video.so, libavformat/libavcodec/
// libswscale; LibavDecoder.cpp). The program links none of those libraries: the first VideoDecoder::Open
// loads the module. Each call means what the VideoDecoder call of the same name says.
#include <string>

#include "engine/video/VideoDecoder.h"

namespace Engine::detail {

/// One decoder of the module. Ownership: owned by its VideoDecoder; one thread at a time.
class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    virtual bool Open(const std::string& path, std::string* error, int maxWidth, int maxHeight) = 0;
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual double frameRate() const = 0;
    virtual double duration() const = 0;
    virtual std::string codecName() const = 0;
    virtual bool hasAudio() const = 0;
    virtual bool Next(VideoFrame& out, std::string* error) = 0;
    virtual bool Rewind(std::string* error) = 0;
};

/// The module's entry point: a new decoder (never nullptr).
using CreateVideoBackendFn = VideoBackend* (*)();

}  // namespace Engine::detail
