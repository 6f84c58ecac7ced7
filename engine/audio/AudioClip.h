#pragma once
// AudioClip: a sound decoded into memory (16-bit PCM, mono or stereo) with its name and length. Clips are
// loaded from the assets folder (Ogg Vorbis, decoded with stb_vorbis) or made from samples (tests,
// benchmarks). The audio system uploads a clip to the device the first time it is played.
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
    /// The clip in "<assets>/<assetPath>" (an .ogg file), decoded; cached by path. nullptr (logged) when
    /// the file is missing, outside the assets folder or not Ogg Vorbis.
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
    int frames() const { return m_channels > 0 ? static_cast<int>(m_samples.size()) / m_channels : 0; }
    /// The interleaved samples.
    const std::vector<int16_t>& samples() const { return m_samples; }

    /// The device buffer (0 until the audio system uploaded the clip). Audio system only.
    unsigned deviceBuffer() const { return m_deviceBuffer; }
    /// Records the device buffer. Audio system only.
    void SetDeviceBuffer(unsigned buffer) { m_deviceBuffer = buffer; }

private:
    AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency);

    std::string m_name;
    std::vector<int16_t> m_samples;
    int m_channels = 1;
    int m_frequency = 0;
    unsigned m_deviceBuffer = 0;
};

}  // namespace Engine
