#include "engine/audio/AudioClip.h"

#include <cstdlib>
#include <map>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioSystem.h"

// Last: the header leaves short macros behind (its own implementation's names).
#include <stb/stb_vorbis.h>

namespace Engine {
namespace {

std::map<std::string, std::shared_ptr<AudioClip>>& Cache() {
    static std::map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

std::string StemOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = stem.find_last_of('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency)
    : m_name(std::move(name)), m_samples(std::move(samples)), m_channels(channels), m_frequency(frequency) {}

AudioClip::~AudioClip() {
    if (m_deviceBuffer != 0) AudioSystem::ReleaseBuffer(m_deviceBuffer);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int frequency) {
    if (channels != 1 && channels != 2) channels = 1;
    return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(samples), channels, frequency));
}

std::shared_ptr<AudioClip> AudioClip::Decode(const std::string& name, const std::string& oggBytes) {
    int channels = 0;
    int frequency = 0;
    short* output = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(oggBytes.data()),
                                                static_cast<int>(oggBytes.size()), &channels, &frequency, &output);
    if (frames <= 0 || output == nullptr || channels < 1 || channels > 2) {
        std::free(output);
        return nullptr;
    }
    std::vector<int16_t> samples(output, output + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    std::free(output);
    return FromSamples(name, std::move(samples), channels, frequency);
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& assetPath) {
    auto cached = Cache().find(assetPath);
    if (cached != Cache().end()) return cached->second;
    const std::optional<std::string> bytes = Resources::LoadText(assetPath);
    if (!bytes) {
        Log::Write(LogSeverity::Warning, "Audio", "no sound file at '" + assetPath + "'");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip = Decode(StemOf(assetPath), *bytes);
    if (!clip) {
        Log::Write(LogSeverity::Warning, "Audio", "'" + assetPath + "' is not an Ogg Vorbis sound");
        return nullptr;
    }
    Cache()[assetPath] = clip;
    return clip;
}

void AudioClip::ClearCache() { Cache().clear(); }

}  // namespace Engine
