/*
 * Turns Ogg Vorbis data or ready 16-bit samples into clips. Loading by path reads only the channel
 * count, rate and length from the file's pages and keeps the encoded bytes; the first call to
 * samples() decodes them and drops them. Clips loaded by path are shared through one cache, while
 * Decode and FromSamples bypass it. The frame count taken at load stays fixed, and the decoded
 * data is fitted to it.
 */
#include "engine/audio/AudioClip.h"

#include <cstdint>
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

// Goes from the last byte to the first, so the result doesn't depend on the host's byte order: 44
// AC 00 00 gives 0xAC44 = 44100. It checks no bounds; callers must ensure `bytes` bytes are
// readable.
uint64_t ReadLE(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// What the Ogg Vorbis headers say, read without setting up a decoder: the identification header in the
// first page (channels, rate) and the granule position of the stream's last page (its length in frames).
struct VorbisFacts {
    int channels = 0;
    int frequency = 0;
    int frames = 0;
};

bool ReadVorbisFacts(const std::string& bytes, VorbisFacts& out) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    constexpr size_t PAGE_HEADER = 27;
    if (n < PAGE_HEADER || bytes.compare(0, 4, "OggS") != 0) return false;
    const size_t idHeader = PAGE_HEADER + b[26];  // after the segment table
    // The 16 bytes cover the type byte, "vorbis", a 4-byte version, the channel byte and the
    // 4-byte rate, so the reads below stay inside the data.
    if (n < idHeader + 16 || b[idHeader] != 1 || bytes.compare(idHeader + 1, 6, "vorbis") != 0) return false;
    if (ReadLE(b + idHeader + 7, 4) != 0) return false;  // Vorbis I
    out.channels = b[idHeader + 11];
    out.frequency = static_cast<int>(ReadLE(b + idHeader + 12, 4));
    const uint64_t serial = ReadLE(b + 14, 4);
    // The last page of the stream carries the total sample count as its granule position.
    for (size_t at = n - PAGE_HEADER + 1; at-- > 0;) {
        // The scan runs backwards from n - 27, which keeps the serial and granule reads in bounds.
        // The serial check skips pages of other streams. If no page qualifies, frames stays 0 and
        // the final test fails.
        if (b[at] != 'O' || bytes.compare(at, 4, "OggS") != 0 || ReadLE(b + at + 14, 4) != serial) continue;
        const uint64_t granule = ReadLE(b + at + 6, 8);
        if (granule == ~uint64_t{0}) continue;  // a page where no packet ends
        if (granule > uint64_t(INT32_MAX)) return false;
        out.frames = static_cast<int>(granule);
        break;
    }
    return out.channels >= 1 && out.channels <= 2 && out.frequency > 0 && out.frames > 0;
}

// "sfx/hit.soft.ogg" gives "hit.soft": the folder goes first, so a dot in a folder name cuts
// nothing.
std::string StemOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string stem = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = stem.find_last_of('.');
    return dot == std::string::npos ? stem : stem.substr(0, dot);
}

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<int16_t> samples, int channels, int frequency)
    : m_name(std::move(name)),
      m_samples(std::move(samples)),
      m_channels(channels),
      m_frequency(frequency),
      m_frames(channels > 0 ? static_cast<int>(m_samples.size()) / channels : 0) {}

AudioClip::~AudioClip() {
    if (m_deviceBuffer != 0) AudioSystem::ReleaseBuffer(m_deviceBuffer);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int frequency) {
    // Only the count is replaced; the samples are not remixed, so each one then counts as a frame.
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
        // The library allocates the output with malloc, so it is freed here and after the copy
        // below; freeing null is harmless.
        std::free(output);
        return nullptr;
    }
    std::vector<int16_t> samples(output, output + static_cast<size_t>(frames) * static_cast<size_t>(channels));
    std::free(output);
    return FromSamples(name, std::move(samples), channels, frequency);
}

const std::vector<int16_t>& AudioClip::samples() const {
    if (m_encoded.empty()) return m_samples;
    std::string encoded;
    // Emptying m_encoded before decoding means a failed decode is not tried again: later calls
    // return m_samples directly.
    encoded.swap(m_encoded);
    std::shared_ptr<AudioClip> decoded = Decode(m_name, encoded);
    if (decoded && decoded->m_channels == m_channels) {
        m_samples.swap(decoded->m_samples);
    } else {
        Log::Write(LogSeverity::Warning, "Audio", "'" + m_name + "' does not decode: it plays as silence");
        // Starting from empty makes the resize below fill the whole clip with zeros. After a good
        // decode it only pads or cuts: 1000 stereo frames always end as 2000 values.
        m_samples.clear();
    }
    // The length the headers gave is the one the audio system already timed voices with.
    m_samples.resize(static_cast<size_t>(m_frames) * static_cast<size_t>(m_channels));
    return m_samples;
}

// Failures are not cached, so a later call for the same path reads the file again.
std::shared_ptr<AudioClip> AudioClip::Load(const std::string& assetPath) {
    auto cached = Cache().find(assetPath);
    if (cached != Cache().end()) return cached->second;
    std::optional<std::string> bytes = Resources::LoadText(assetPath);
    if (!bytes) {
        Log::Write(LogSeverity::Warning, "Audio", "no sound file at '" + assetPath + "'");
        return nullptr;
    }
    VorbisFacts facts;
    if (!ReadVorbisFacts(*bytes, facts)) {
        Log::Write(LogSeverity::Warning, "Audio", "'" + assetPath + "' is not an Ogg Vorbis sound");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip(StemOf(assetPath), {}, facts.channels, facts.frequency));
    // The constructor computed 0 frames from the empty sample list, so the header's length must be
    // set here.
    clip->m_frames = facts.frames;
    clip->m_encoded = std::move(*bytes);
    Cache()[assetPath] = clip;
    return clip;
}

// Clips still held elsewhere survive; loading their path again creates a separate clip.
void AudioClip::ClearCache() { Cache().clear(); }

}  // namespace Engine
