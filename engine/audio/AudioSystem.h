#pragma once
// AudioSystem: the engine's audio layer. It owns the output (OpenAL Soft), the voices that play clips,
// and the per-frame walk that applies mixer group volumes and ends finished sounds. Sources
// (AudioSource) play through it; nothing else in the game talks to OpenAL.
//
// Outputs:
//  - Device    the sound card, mixed by OpenAL Soft's own thread (a windowed game).
//  - Loopback  OpenAL Soft's loopback device (ALC_SOFT_loopback): nothing is mixed until someone asks
//              (RenderSamples, or a capture buffer filled every frame), so a headless run or a test can
//              listen to exactly what the game played, frame by frame, and no thread runs or waits.
//              The device itself opens at that first request: until then voices are only timed, and
//              clips are neither decoded nor uploaded. What is heard is the same as with a device opened
//              at once, because a loopback device mixes nothing before it is asked: the voices playing
//              at the first request start from their beginning either way.
//  - Null      no OpenAL at all (what remains when even loopback cannot open): voices keep their timing,
//              nothing sounds.
// A Device that cannot open falls back to Loopback (logged).
// OpenAL Soft itself is the audio module's (libbonk_openal.so, detail/OpenALApi.h), loaded when the first
// device opens: a run whose loopback device is never asked for never loads it.
//
// Timing: every voice has a start (now + its delay) and, unless it loops, an end (start + clip length /
// pitch) on the system's clock, which Advance moves by real seconds once per frame (the render slot).
// A voice is "playing" from Start until its end or Stop, delay included. The clock and the rendered
// samples agree: with a capture set, Advance mixes exactly the frame's share of samples.
//
// One system at a time (Current()); main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Math.h"
#include "engine/audio/AudioMixer.h"

namespace Engine {

class AudioClip;

/// Where the mix goes.
enum class AudioOutput {
    Null,      ///< nowhere; voices are only timed
    Loopback,  ///< rendered on request (headless runs, tests, benchmarks)
    Device,    ///< the sound card
};

/// How to open the audio system.
struct AudioOptions {
    AudioOutput output = AudioOutput::Loopback;  ///< the wanted output
    int sampleRate = 48000;                       ///< frames per second of the mix
    int maxVoices = 32;                           ///< sounds that can play at once
};

/// What one voice plays.
struct VoiceDesc {
    std::shared_ptr<AudioClip> clip;  ///< the clip (required)
    float volume = 1.f;               ///< linear volume before the group's
    float pitch = 1.f;                ///< playback speed (> 0)
    bool loop = false;                ///< repeat until stopped
    AudioMixerGroupRef group;         ///< routing (none: full volume)
    float delay = 0.f;                ///< seconds before it starts
    bool positional = false;          ///< placed in the world at `position` (else centred on the listener)
    Vector3 position;                 ///< world position when positional
};

/// The audio frame system. Ownership: owns the OpenAL device, context and sources; refers to clips it
/// plays (shared) and uploads them to device buffers.
class AudioSystem final : public FrameSystem {
public:
    /// Identifies one playing sound; 0 is "none". Never reused within a run.
    using VoiceId = uint64_t;

    /// Opens the output (see the file comment) and makes this system current (asserts when one is).
    explicit AudioSystem(AudioOptions options = {});
    /// Stops every voice and closes the output; clears Current().
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The current system, or nullptr (then sources play nothing).
    static AudioSystem* Current();
    /// Creates a system with `options`, hands it to `app` (which owns it) and answers it; an existing
    /// current system is answered unchanged.
    static AudioSystem& Install(App& app, AudioOptions options);

    /// The output really open.
    AudioOutput output() const { return m_output; }
    /// Frames per second of the mix.
    int sampleRate() const { return m_sampleRate; }
    /// Seconds the clock has advanced since the system opened.
    double clock() const { return m_clock; }

    /// Starts a voice; 0 when the clip is missing or every voice is busy (logged once per run).
    VoiceId Start(const VoiceDesc& desc);
    /// Stops a voice (unknown or ended ids: nothing).
    void Stop(VoiceId voice);
    /// True from Start until the voice ends or is stopped (a pending delay counts as playing).
    bool IsPlaying(VoiceId voice) const;
    /// Changes a playing voice's own volume.
    void SetVolume(VoiceId voice, float volume);
    /// Changes a playing voice's pitch (its end moves accordingly).
    void SetPitch(VoiceId voice, float pitch);
    /// Voices playing now.
    int playingVoices() const;

    /// Moves the clock by `realSeconds`: starts due voices, ends finished ones, advances the mixers and
    /// applies their volumes; with a capture set (Loopback) mixes the matching samples into it.
    void Advance(float realSeconds);
    /// Loopback: mixes `frames` stereo frames (interleaved floats) into `out` without moving the clock.
    /// Other outputs: writes silence.
    void RenderSamples(float* out, int frames);
    /// Loopback: every Advance appends its stereo frames to `capture` (nullptr: stop capturing).
    void SetCapture(std::vector<float>* capture);

    /// Frame slot 9: Advance(Time::unscaledDeltaTime()).
    void Render() override;
    /// Pauses the sound card's mixing while the app is paused.
    void OnPause(bool paused) override;

    /// Deletes a device buffer of a clip that goes away (no current system: nothing).
    static void ReleaseBuffer(unsigned buffer);

private:
    struct Voice;
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    bool OpenOpenAL(AudioOutput wanted);
    void OpenDeferredLoopback();
    void SetUpSources();
    void Attach(Voice& v);
    unsigned BufferFor(AudioClip& clip);
    void Begin(Voice& v);
    void End(Voice& v);
    void ApplyGain(Voice& v);

    AudioOutput m_output = AudioOutput::Null;
    int m_sampleRate = 48000;
    double m_clock = 0.0;
    double m_renderCarry = 0.0;
    void* m_device = nullptr;   // ALCdevice*
    void* m_context = nullptr;  // ALCcontext*
    std::vector<Voice> m_voices;
    std::vector<std::weak_ptr<AudioClip>> m_uploaded;
    std::vector<float>* m_capture = nullptr;
    bool m_loopbackDeferred = false;  // Loopback wanted, device not opened yet (see the file comment)
    uint64_t m_nextId = 1;
    bool m_warnedFull = false;
};

}  // namespace Engine
