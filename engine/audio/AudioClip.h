#pragma once
// AudioClip: a sound decoded into memory (16-bit PCM, mono or stereo) with its name and length. Clips are
// loaded from the assets folder (Ogg Vorbis, decoded with stb_vorbis) or made from samples (tests,
// benchmarks). The audio system uploads a clip to the device the first time it is played.
// A loaded clip reads only the file's headers at once (channels, rate and length come from them); the
// Vorbis data is decoded the first time its samples are asked for, so a game that lists every sound at
// start-up pays for decoding only the sounds it plays.
//
//   std::shared_ptr<Engine::AudioClip> whistle = Engine::AudioClip::Load("Audio/Whistle.ogg");
//
// Load caches by path: loading the same path again answers the same clip. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// Decoded sound data. Immutable once made, except the device buffer the audio system attaches.
/// Ownership: shared by whoever plays or lists it (sources, sound lists, the load cache).
class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    /// The clip in "<assets>/<assetPath>" (an .ogg file); cached by path. Its samples are decoded on first
    /// use (see samples()). nullptr (logged) when the file is missing, outside the assets folder or its
    /// headers are not those of an Ogg Vorbis stream of 1 or 2 channels.
    static std::shared_ptr<AudioClip> Load(const std::string& assetPath);
    /// Decodes Ogg Vorbis bytes. nullptr when they do not decode.
    static std::shared_ptr<AudioClip> Decode(const std::string& name, const std::string& oggBytes);
    /// A clip of interleaved samples (`channels` 1 or 2, `frequency` frames per second).
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int frequency);
    /// Forgets the load cache (clips still held elsewhere stay valid).
    static void ClearCache();

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The clip's name (the file name without folder and extension).
    const std::string& name() const { return m_name; }
    /// Length in seconds at pitch 1.
    float length() const { return m_frequency > 0 ? static_cast<float>(frames()) / static_cast<float>(m_frequency) : 0.f; }
    /// Channels (1 or 2).
    int channels() const { return m_channels; }
    /// Frames per second.
    int frequency() const { return m_frequency; }
    /// Number of frames (samples per channel).
    int frames() const { return m_frames; }
    /// The interleaved samples (frames() * channels() of them). A loaded clip decodes its file on the first
    /// call; data that then fails to decode is logged and plays as silence of the clip's length. Main thread.
    const std::vector<int16_t>& samples() const;

    /// The device buffer (0 until the audio system uploaded the clip). Audio system only.
    unsigned deviceBuffer() const { return m_deviceBuffer; }
    /// Records the device buffer. Audio system only.
    void SetDeviceBuffer(unsigned buffer) { m_deviceBuffer = buffer; }

private:
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);

    std::string m_name;
    mutable std::vector<int16_t> m_samples;
    mutable std::string m_encoded;  // Ogg bytes still to decode (empty once decoded)
    int m_channels = 1;
    int m_frequency = 0;
    int m_frames = 0;
    unsigned m_deviceBuffer = 0;
};

}  // namespace Engine
