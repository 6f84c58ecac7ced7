/*
 * Opens an SDL output that pulls float samples through a replaceable callback. Open tries the real
 * driver first and the dummy driver second, copies the format SDL granted into the device and only
 * then unpauses it. From there SDL's audio thread enters Trampoline, which shares the callback
 * slot with SetCallback under one mutex and counts the frames delivered.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "engine/Log.h"

namespace Engine {
namespace {

/// Opens a device on the current driver; 0 on failure.
SDL_AudioDeviceID OpenOn(const AudioDeviceOptions& o, void* self, SDL_AudioSpec& got, void (*cb)(void*, Uint8*, int)) {
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = o.sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(o.channels == 1 ? 1 : 2);
    // The samples field is 16 bits wide, so sizes outside 1 to 32768 become 1024 before the cast
    // could wrap them: 65536 would turn into 0.
    want.samples = static_cast<Uint16>(o.bufferFrames > 0 && o.bufferFrames <= 32768 ? o.bufferFrames : 1024);
    want.callback = cb;
    want.userdata = self;
    // Float samples are required (the mixer writes floats); rate, channels and size may differ.
    return SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                               SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(const AudioDeviceOptions& options, std::string* error) {
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec got;
    SDL_zero(got);
    std::string reason;
    if (!options.forceDummy) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            device->m_device = OpenOn(options, device.get(), got, &SdlAudioDevice::Trampoline);
            if (device->m_device == 0) {
                reason = SDL_GetError();
                // Balances the successful init above, so the dummy attempt below initialises the
                // subsystem afresh and can pick another driver.
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            }
        } else {
            reason = SDL_GetError();
        }
        if (device->m_device == 0) {
            Log::Write(LogSeverity::Warning, "Audio", "no audio device (" + reason + "): using the silent dummy driver");
        }
    }
    if (device->m_device == 0) {
        // SDL chooses the driver while the audio subsystem initialises, so the hint must be set
        // before that call.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = std::string("SDL audio unavailable: ") + SDL_GetError();
            return nullptr;
        }
        device->m_device = OpenOn(options, device.get(), got, &SdlAudioDevice::Trampoline);
        if (device->m_device == 0) {
            if (error) *error = std::string("SDL dummy audio failed: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
    }
    // The granted format may differ from the requested one, and Trampoline divides by these
    // channels, so they come from got.
    device->m_sampleRate = got.freq;
    device->m_channels = got.channels;
    device->m_bufferFrames = got.samples;
    const char* driver = SDL_GetCurrentAudioDriver();
    device->m_driver = driver ? driver : "?";
    Log::Write(LogSeverity::Message, "Audio",
               "audio " + device->m_driver + " " + std::to_string(got.freq) + " Hz, " + std::to_string(got.channels) +
                   " channels, " + std::to_string(got.samples) + " frames per buffer");
    // SDL opens devices paused, so no callback runs before this point. Trampoline reads m_channels
    // without the lock and relies on it being set by now.
    SDL_PauseAudioDevice(device->m_device, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (m_device != 0) {
        SDL_CloseAudioDevice(m_device);  // waits for the audio thread
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

// A callback must not call this itself: Trampoline holds the same non-recursive mutex while the
// callback runs.
void SdlAudioDevice::SetCallback(Callback callback) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = std::move(callback);
}

void SdlAudioDevice::SetPaused(bool paused) { SDL_PauseAudioDevice(m_device, paused ? 1 : 0); }

void SdlAudioDevice::Trampoline(void* self, uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    const int channels = device->m_channels > 0 ? device->m_channels : 2;
    // For example, 8192 bytes of stereo floats give 8192 / 4 / 2 = 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(float)) / channels;
    // SDL2 does not clear the buffer, so these zeroes are what plays when no callback is set or it
    // fills only a part.
    std::memset(stream, 0, static_cast<size_t>(bytes));
    {
        std::lock_guard<std::mutex> lock(device->m_mutex);
        try {
            if (device->m_callback) device->m_callback(reinterpret_cast<float*>(stream), frames, channels);
        } catch (...) {
            std::memset(stream, 0, static_cast<size_t>(bytes));  // a throwing mixer plays silence, never kills the thread
        }
    }
    // Silent buffers count too, so the total follows what the device consumed.
    device->m_framesPlayed.fetch_add(frames);
}

}  // namespace Engine
