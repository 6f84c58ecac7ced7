#pragma once
// SdlAudioDevice: the sound card as SDL2 opens it, with one callback slot the mixer fills. Without
// audio hardware (a server, a headless run) SDL's dummy driver is used instead: it consumes samples at
// the real rate and plays nothing, so timing-driven audio code behaves the same. The headless game
// keeps the null audio backend; this device is what a windowed game opens.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Engine {

/// What to ask SDL for.
struct AudioDeviceOptions {
    int sampleRate = 48000;   ///< Frames per second.
    int channels = 2;         ///< Interleaved channels (1 or 2).
    int bufferFrames = 1024;  ///< Frames per callback (a power of two; latency ≈ bufferFrames / sampleRate).
    bool forceDummy = false;  ///< Use the dummy driver even when real hardware exists (headless, tests).
};

/// An open SDL audio device producing 32-bit float samples. The callback runs on SDL's audio thread;
/// every other member is for the main thread.
/// Ownership: owns the SDL device (closed in the destructor) and the callback.
class SdlAudioDevice {
public:
    /// Fills `samples` with `frames` × channels interleaved floats in [-1, 1]. Audio thread; must not block.
    using Callback = std::function<void(float* samples, int frames, int channels)>;

    /// Opens the device (see the file comment for the dummy fallback) and starts it playing silence.
    /// nullptr, with the reason in `error`, only when even the dummy driver fails.
    static std::unique_ptr<SdlAudioDevice> Open(const AudioDeviceOptions& options = {}, std::string* error = nullptr);
    /// Stops and closes the device; the callback is not called any more once this returns.
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    /// Sets the callback (empty = silence). Waits for a running callback to finish first.
    void SetCallback(Callback callback);
    /// Pauses (silence, no callbacks) or resumes the device.
    void SetPaused(bool paused);
    /// Sample rate the device really runs at.
    int sampleRate() const { return m_sampleRate; }
    /// Channels the device really has.
    int channels() const { return m_channels; }
    /// Frames per callback the device really uses.
    int bufferFrames() const { return m_bufferFrames; }
    /// SDL's audio driver name ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const { return m_driver; }
    /// True on the dummy driver (no sound reaches anyone).
    bool dummy() const { return m_driver == "dummy"; }
    /// Frames handed to SDL so far (any thread).
    int64_t framesPlayed() const { return m_framesPlayed.load(); }

private:
    SdlAudioDevice() = default;
    static void Trampoline(void* self, uint8_t* stream, int bytes);

    uint32_t m_device = 0;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_bufferFrames = 0;
    std::string m_driver;
    std::mutex m_mutex;  // guards m_callback against the audio thread
    Callback m_callback;
    std::atomic<int64_t> m_framesPlayed{0};
};

}  // namespace Engine
