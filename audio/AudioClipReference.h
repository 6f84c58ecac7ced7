#pragma once
// AudioClipReference: a clip together with the volume it is meant to be played at.
#include <memory>

namespace Engine {
class AudioClip;
}

namespace ZDAudio {

/// A clip and its own volume. A reference without a clip plays nothing.
struct AudioClipReference {
    std::shared_ptr<Engine::AudioClip> audioClip;  ///< the clip, or null
    float volume = 1.f;                            ///< multiplies the channel's volume
};

}  // namespace ZDAudio
