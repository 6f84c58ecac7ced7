/*
 * Keeps a fixed pool of voices timed by its own clock, m_clock, and mirrors them onto OpenAL
 * sources when a context exists. Start claims a free voice, Attach loads its source, Begin plays
 * it and End frees it. Render calls Advance each frame, which moves the mixers, begins and ends
 * voices by the clock and refreshes their gains. Since the clock and not the device decides when a
 * voice ends, everything also works with no output. The loopback device is opened only when
 * samples are first wanted, through SetCapture or RenderSamples.
 */
#include "engine/audio/AudioSystem.h"


#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Modules.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/detail/OpenALApi.h"
#include "engine/detail/Assert.h"

namespace Engine {
namespace {

AudioSystem* g_current = nullptr;
// OpenAL Soft, once the audio module is loaded (the first device opened). Every call below is made with a
// context, so only after OpenOpenAL has set this.
const detail::OpenALApi* g_al = nullptr;

constexpr const char* OPENAL_MODULE = "libbonk_openal.so";

// The function table is kept once loaded, so later audio systems reuse it. After a failure g_al
// stays null and the next call tries again.
bool LoadOpenAL() {
    if (g_al != nullptr) return true;
    std::string why;
    void* entry = Modules::Entry(OPENAL_MODULE, "BonkOpenALApi", &why);
    if (entry == nullptr) {
        Log::Write(LogSeverity::Warning, "Audio", why);
        return false;
    }
    g_al = reinterpret_cast<detail::OpenALApiFn>(entry)();
    return g_al != nullptr;
}
constexpr double NEVER = std::numeric_limits<double>::infinity();

const char* OutputName(AudioOutput o) {
    switch (o) {
        case AudioOutput::Device: return "device";
        case AudioOutput::Loopback: return "loopback";
        default: return "null";
    }
}

}  // namespace

// One slot of the pool. start and end are seconds on m_clock, and the slot stays taken from Start
// until End, its delay included.
struct AudioSystem::Voice {
    // 0 when there is no context or no source could be made; the voice is then timed but silent.
    ALuint source = 0;
    VoiceId id = 0;  // 0 = free
    std::shared_ptr<AudioClip> clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    AudioMixerGroupRef group;
    double start = 0.0;
    double end = NEVER;
    bool begun = false;
    // Last gain sent to the source. Real gains are never negative, so -1 forces the next ApplyGain
    // to send one.
    float appliedGain = -1.f;
    bool positional = false;
    Vector3 position;
};

AudioSystem::AudioSystem(AudioOptions options) : m_sampleRate(options.sampleRate > 0 ? options.sampleRate : 48000) {
    ENGINE_ASSERT(g_current == nullptr, "AudioSystem: another audio system is current; use AudioSystem::Current()");
    g_current = this;
    m_voices.resize(static_cast<size_t>(std::max(1, options.maxVoices)));
    // Loopback is only noted here; SetUpSources below then finds no context and returns, and
    // OpenDeferredLoopback calls it again later.
    if (options.output == AudioOutput::Loopback) {
        m_output = AudioOutput::Loopback;
        m_loopbackDeferred = true;
    } else if (options.output == AudioOutput::Device && !OpenOpenAL(AudioOutput::Device)) {
        Log::Write(LogSeverity::Warning, "Audio", "no sound card: mixing into the loopback device instead");
        m_output = AudioOutput::Loopback;
        m_loopbackDeferred = true;
    }
    SetUpSources();
    Log::Write(LogSeverity::Message, "Audio",
               std::string("audio output ") + OutputName(m_output) + ", " + std::to_string(m_sampleRate) + " Hz, " +
                   std::to_string(m_voices.size()) + " voices");
}

// Opens a device and makes its context current. The members are set only once everything has
// succeeded, and each failure closes what was opened, so the caller can fall back to another
// output.
bool AudioSystem::OpenOpenAL(AudioOutput wanted) {
    if (!LoadOpenAL()) return false;
    ALCdevice* device = nullptr;
    std::vector<ALCint> attributes;
    if (wanted == AudioOutput::Device) {
        device = g_al->alcOpenDevice(nullptr);
        attributes = {ALC_FREQUENCY, m_sampleRate, 0};
    } else {
        // OpenAL Soft probes every playback backend (JACK, PulseAudio, ...) the first time it is used, on
        // threads the caller waits for; the loopback device needs none of them. Unless the user chose the
        // backends, only the silent one is loaded (a process that later wants the sound card keeps it).
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        device = g_al->alcLoopbackOpenDeviceSOFT(nullptr);
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                      ALC_FREQUENCY, m_sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
        // RenderSamples writes stereo floats, so a device that cannot render that format at this
        // rate is of no use.
        if (device != nullptr &&
            !g_al->alcIsRenderFormatSupportedSOFT(device, m_sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
            g_al->alcCloseDevice(device);
            device = nullptr;
        }
    }
    if (device == nullptr) return false;
    ALCcontext* context = g_al->alcCreateContext(device, attributes.data());
    if (context == nullptr || g_al->alcMakeContextCurrent(context) == ALC_FALSE) {
        if (context != nullptr) g_al->alcDestroyContext(context);
        g_al->alcCloseDevice(device);
        return false;
    }
    m_device = device;
    m_context = context;
    m_output = wanted;
    return true;
}

// The order matters: voices end first, which detaches their buffers, then sources and buffers are
// deleted while the context is still current, and the context and device go last.
AudioSystem::~AudioSystem() {
    for (Voice& v : m_voices) {
        if (v.id != 0) End(v);
    }
    if (m_context != nullptr) {
        for (Voice& v : m_voices) {
            if (v.source != 0) g_al->alDeleteSources(1, &v.source);
        }
        for (auto& weak : m_uploaded) {
            // Clips outlive the system when others hold them. Resetting their buffer to 0 makes a
            // later audio system upload them again instead of using a dead id.
            if (auto clip = weak.lock()) {
                const ALuint buffer = clip->deviceBuffer();
                g_al->alDeleteBuffers(1, &buffer);
                clip->SetDeviceBuffer(0);
            }
        }
        g_al->alcMakeContextCurrent(nullptr);
        g_al->alcDestroyContext(static_cast<ALCcontext*>(m_context));
        g_al->alcCloseDevice(static_cast<ALCdevice*>(m_device));
    }
    // Cleared last, so ReleaseBuffer still works for a clip let go while the voices were ending.
    g_current = nullptr;
}

AudioSystem* AudioSystem::Current() { return g_current; }

AudioSystem& AudioSystem::Install(App& app, AudioOptions options) {
    // With a system already current, its own settings stay and `options` is ignored.
    if (g_current != nullptr) return *g_current;
    auto system = std::make_unique<AudioSystem>(options);
    AudioSystem& ref = *system;
    app.AddSystem(std::move(system));
    return ref;
}

void AudioSystem::ReleaseBuffer(unsigned buffer) {
    // Without a current system or context there is no buffer left to delete, so the call does
    // nothing.
    if (g_current == nullptr || g_current->m_context == nullptr || buffer == 0) return;
    const ALuint b = buffer;
    g_al->alDeleteBuffers(1, &b);
}

// Uploads a clip once and answers the same buffer from then on. Asking for the samples here is
// what makes a loaded clip decode. 0 means no buffer, and the voice then plays silently.
unsigned AudioSystem::BufferFor(AudioClip& clip) {
    if (clip.deviceBuffer() != 0 || m_context == nullptr) return clip.deviceBuffer();
    ALuint buffer = 0;
    g_al->alGenBuffers(1, &buffer);
    if (g_al->alGetError() != AL_NO_ERROR || buffer == 0) return 0;
    const auto& samples = clip.samples();
    g_al->alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), clip.frequency());
    if (g_al->alGetError() != AL_NO_ERROR) {
        g_al->alDeleteBuffers(1, &buffer);
        return 0;
    }
    clip.SetDeviceBuffer(buffer);
    // Held weakly, so that having been uploaded does not keep a clip alive.
    m_uploaded.push_back(clip.weak_from_this());
    return buffer;
}

AudioSystem::Voice* AudioSystem::Find(VoiceId id) {
    if (id == 0) return nullptr;
    for (Voice& v : m_voices) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::Find(VoiceId id) const { return const_cast<AudioSystem*>(this)->Find(id); }

// Answers 0 when nothing starts: no clip, an empty clip or a full pool. A playing voice is never
// cut off to make room, and only the first drop is logged.
AudioSystem::VoiceId AudioSystem::Start(const VoiceDesc& desc) {
    if (!desc.clip || desc.clip->frames() == 0) return 0;
    auto free = std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.id == 0; });
    if (free == m_voices.end()) {
        if (!m_warnedFull) Log::Write(LogSeverity::Warning, "Audio", "every voice is busy: a sound was dropped");
        m_warnedFull = true;
        return 0;
    }
    Voice& v = *free;
    v.id = m_nextId++;
    v.clip = desc.clip;
    v.volume = std::max(0.f, desc.volume);
    v.pitch = desc.pitch > 0.f ? desc.pitch : 1.f;
    v.loop = desc.loop;
    v.group = desc.group;
    v.start = m_clock + std::max(0.f, desc.delay);
    // At clock 10, a 3 s clip with a delay of 1 and pitch 1.5 starts at 11 and ends at 13.
    v.end = v.loop ? NEVER : v.start + static_cast<double>(v.clip->length()) / v.pitch;
    v.begun = false;
    v.appliedGain = -1.f;
    v.positional = desc.positional;
    v.position = desc.position;
    Attach(v);
    ApplyGain(v);
    // A delayed voice is left for Advance to begin when the clock reaches its start.
    if (v.start <= m_clock) Begin(v);
    return v.id;
}

void AudioSystem::SetUpSources() {
    if (m_context == nullptr) return;
    std::vector<ALuint> sources(m_voices.size(), 0);
    g_al->alGenSources(static_cast<ALsizei>(sources.size()), sources.data());
    if (g_al->alGetError() != AL_NO_ERROR) std::fill(sources.begin(), sources.end(), 0);
    for (size_t i = 0; i < m_voices.size(); ++i) m_voices[i].source = sources[i];
    g_al->alDistanceModel(AL_NONE);  // positional sounds are panned, never faded by distance
}

void AudioSystem::OpenDeferredLoopback() {
    if (!m_loopbackDeferred) return;
    // Cleared before trying, so a device that fails to open is tried only once.
    m_loopbackDeferred = false;
    if (!OpenOpenAL(AudioOutput::Loopback)) {
        Log::Write(LogSeverity::Warning, "Audio", "the loopback device does not open: voices are only timed");
        m_output = AudioOutput::Null;
        return;
    }
    SetUpSources();
    // The voices already playing start now, from their beginning, as on a device opened at once.
    for (Voice& v : m_voices) {
        if (v.id == 0) continue;
        Attach(v);
        // The gain was recorded while there was no source to receive it, so it has to be sent
        // again.
        v.appliedGain = -1.f;
        ApplyGain(v);
        if (v.begun) g_al->alSourcePlay(v.source);
    }
}

void AudioSystem::Attach(Voice& v) {
    if (m_context == nullptr || v.source == 0) return;
    const ALuint source = v.source;
    // OpenAL refuses to change the buffer of a source that is playing, so it is stopped first.
    g_al->alSourceStop(source);
    g_al->alSourcei(source, AL_BUFFER, static_cast<ALint>(BufferFor(*v.clip)));
    g_al->alSourcei(source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    g_al->alSourcef(source, AL_PITCH, v.pitch);
    // A sound without a position sits at the origin relative to the listener, so it stays centred
    // wherever the listener is.
    g_al->alSourcei(source, AL_SOURCE_RELATIVE, v.positional ? AL_FALSE : AL_TRUE);
    const Vector3 p = v.positional ? v.position : Vector3{};
    g_al->alSource3f(source, AL_POSITION, p.x, p.y, p.z);
}

void AudioSystem::SetCapture(std::vector<float>* capture) {
    // The device is opened before capturing starts because Advance fills the capture only when the
    // output is loopback.
    if (capture != nullptr) OpenDeferredLoopback();
    m_capture = capture;
}

void AudioSystem::Begin(Voice& v) {
    v.begun = true;
    if (m_context != nullptr && v.source != 0) g_al->alSourcePlay(v.source);
}

void AudioSystem::End(Voice& v) {
    if (m_context != nullptr && v.source != 0) {
        g_al->alSourceStop(v.source);
        // OpenAL does not delete a buffer that is still attached to a source, so it is detached
        // here.
        g_al->alSourcei(v.source, AL_BUFFER, 0);
    }
    v.id = 0;
    v.clip.reset();
    v.group = {};
}

void AudioSystem::ApplyGain(Voice& v) {
    // Read afresh on each call, so a mixer fade reaches voices that are already playing. A voice
    // without a valid group gets its own volume unchanged.
    const float groupVolume = v.group.valid() ? v.group.mixer->EffectiveVolume(v.group.index) : 1.f;
    const float gain = v.volume * groupVolume;
    if (gain == v.appliedGain) return;
    v.appliedGain = gain;
    if (m_context != nullptr && v.source != 0) g_al->alSourcef(v.source, AL_GAIN, gain);
}

// Ids count up with each start instead of naming slots, so an old id does not hit the sound that
// took over its slot.
void AudioSystem::Stop(VoiceId id) {
    if (Voice* v = Find(id)) End(*v);
}

bool AudioSystem::IsPlaying(VoiceId id) const { return Find(id) != nullptr; }

void AudioSystem::SetVolume(VoiceId id, float volume) {
    if (Voice* v = Find(id)) {
        v->volume = std::max(0.f, volume);
        ApplyGain(*v);
    }
}

void AudioSystem::SetPitch(VoiceId id, float pitch) {
    Voice* v = Find(id);
    if (v == nullptr || pitch <= 0.f) return;
    if (!v->loop) {
        // What is left of the clip now plays at the new speed.
        const double from = std::max(m_clock, v->start);
        // With 4 s left at pitch 1, a change to 2 leaves 4 * 1 / 2 = 2 s. A voice still in its
        // delay keeps its start, and its whole length is rescaled from there.
        v->end = from + (v->end - from) * v->pitch / pitch;
    }
    v->pitch = pitch;
    if (m_context != nullptr && v->source != 0) g_al->alSourcef(v->source, AL_PITCH, pitch);
}

int AudioSystem::playingVoices() const {
    return static_cast<int>(std::count_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return v.id != 0; }));
}

void AudioSystem::Advance(float realSeconds) {
    const double dt = std::max(0.f, realSeconds);
    // Mixers move first, so the gains applied below belong to this frame. The walk also has to
    // finish before any voice ends, since End can release the last reference to a mixer and so
    // take it off this list.
    for (AudioMixer* mixer : AudioMixer::LiveMixers()) mixer->Advance(static_cast<float>(dt));
    // Render the frame in slices that end where a voice starts or ends, so the capture holds each sound
    // exactly as long as the clock says it plays.
    const double target = m_clock + dt;
    // For a 16 ms frame with a voice due at 10 ms, the first pass covers 0 to 10 ms, and the
    // second begins the voice and covers the rest. Starts and ends already reached are handled
    // before `next` is chosen, so each pass moves the clock forward or is the last.
    while (true) {
        double next = target;
        for (Voice& v : m_voices) {
            if (v.id == 0) continue;
            if (!v.begun && v.start <= m_clock) Begin(v);
            if (v.end <= m_clock) {
                End(v);
                continue;
            }
            ApplyGain(v);
            if (!v.begun) next = std::min(next, v.start);
            next = std::min(next, v.end);
        }
        if (m_capture != nullptr && m_output == AudioOutput::Loopback) {
            const double exact = (next - m_clock) * m_sampleRate + m_renderCarry;
            const int frames = static_cast<int>(std::floor(exact));
            // The fraction of a frame is carried into the next slice so rounding does not add up:
            // 10.1 ms at 48000 Hz is 484.8 frames, of which 484 are rendered and 0.8 is kept.
            m_renderCarry = exact - frames;
            if (frames > 0) {
                const size_t at = m_capture->size();
                m_capture->resize(at + static_cast<size_t>(frames) * 2);
                RenderSamples(m_capture->data() + at, frames);
            }
        }
        m_clock = next;
        if (next >= target) break;
    }
    // Voices ending exactly at the frame's end are freed now, so IsPlaying is already false after
    // this call and not a frame later.
    for (Voice& v : m_voices) {
        if (v.id != 0 && v.end <= m_clock) End(v);
    }
}

// Writes `frames` interleaved stereo frames, so `out` needs room for twice as many floats. Without
// a loopback device it is filled with silence. The clock does not move here; that is left to
// Advance.
void AudioSystem::RenderSamples(float* out, int frames) {
    if (frames <= 0) return;
    OpenDeferredLoopback();
    if (m_output != AudioOutput::Loopback || m_device == nullptr) {
        std::fill(out, out + static_cast<size_t>(frames) * 2, 0.f);
        return;
    }
    g_al->alcRenderSamplesSOFT(static_cast<ALCdevice*>(m_device), out, frames);
}

void AudioSystem::Render() { Advance(Time::unscaledDeltaTime()); }

void AudioSystem::OnPause(bool paused) {
    // Only a real device plays on by itself; loopback produces sound only when samples are asked
    // for.
    if (m_output != AudioOutput::Device || m_device == nullptr) return;
    if (paused) {
        g_al->alcDevicePauseSOFT(static_cast<ALCdevice*>(m_device));
    } else {
        g_al->alcDeviceResumeSOFT(static_cast<ALCdevice*>(m_device));
    }
}

}  // namespace Engine
