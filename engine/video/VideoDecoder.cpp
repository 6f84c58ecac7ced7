/*
 * Forwards video calls to a decoding backend that lives in a separately loaded module. The first
 * Open that finds the module creates the backend, which then stays for later opens, even after
 * Close or a failed Open. Until it exists, the queries answer zero, empty or false, and Next and
 * Rewind fail with an error text.
 */
#include "engine/video/VideoDecoder.h"

#include "engine/Modules.h"
#include "engine/video/detail/VideoBackend.h"

namespace Engine {

// The decoding is the video module's (detail/VideoBackend.h): loaded by the first Open, on whichever thread
// opens a video first.
struct VideoDecoder::Impl {
    std::unique_ptr<detail::VideoBackend> backend;
};

VideoDecoder::VideoDecoder() : m_impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can only destroy Impl where the type is complete.
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path, std::string* error, int maxWidth, int maxHeight) {
    if (!m_impl->backend) {
        std::string why;
        // On failure no backend is stored, so the next Open tries to load the module again.
        void* entry = Modules::Entry("libbonk_video.so", "BonkCreateVideoBackend", &why);
        if (entry == nullptr) {
            if (error != nullptr) *error = "cannot play " + path + ": " + why;
            return false;
        }
        // The entry is an untyped pointer, so CreateVideoBackendFn must match the signature of
        // BonkCreateVideoBackend exactly.
        m_impl->backend.reset(reinterpret_cast<detail::CreateVideoBackendFn>(entry)());
    }
    return m_impl->backend->Open(path, error, maxWidth, maxHeight);
}

void VideoDecoder::Close() {
    if (m_impl->backend) m_impl->backend->Close();
}
bool VideoDecoder::isOpen() const { return m_impl->backend && m_impl->backend->isOpen(); }
int VideoDecoder::width() const { return m_impl->backend ? m_impl->backend->width() : 0; }
int VideoDecoder::height() const { return m_impl->backend ? m_impl->backend->height() : 0; }
double VideoDecoder::frameRate() const { return m_impl->backend ? m_impl->backend->frameRate() : 0.0; }
double VideoDecoder::duration() const { return m_impl->backend ? m_impl->backend->duration() : 0.0; }
std::string VideoDecoder::codecName() const { return m_impl->backend ? m_impl->backend->codecName() : ""; }
bool VideoDecoder::hasAudio() const { return m_impl->backend && m_impl->backend->hasAudio(); }

bool VideoDecoder::Next(VideoFrame& out, std::string* error) {
    if (m_impl->backend) return m_impl->backend->Next(out, error);
    if (error != nullptr) *error = "no video open";
    return false;
}

bool VideoDecoder::Rewind(std::string* error) {
    if (m_impl->backend) return m_impl->backend->Rewind(error);
    if (error != nullptr) *error = "no video open";
    return false;
}

}  // namespace Engine
