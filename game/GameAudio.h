#pragma once
// GameAudio: the game's audio content — the mixer (groups in channel order: master, music, effects, and the
// droppable's whistle inside the effects), its four snapshots, and the sound list made of the files under
// "Audio/" (made by scripts/make_sounds.py). The main scene hands it to its AudioInterface.
#include <memory>

namespace ZDAudio {
class AudioInterface;
struct AudioClipReference;
}  // namespace ZDAudio

namespace GameContent {

/// Mixer group indexes (= channel indexes of the audio manager).
namespace AudioGroups {
inline constexpr int MASTER = 0;
inline constexpr int MUSIC = 1;
inline constexpr int SFX = 2;
inline constexpr int WHISTLE = 3;
}  // namespace AudioGroups

/// The music group's volume while music plays (effects stay at full volume above it).
inline constexpr float MUSIC_VOLUME = 0.45f;

/// Gives `audio` the game's mixer, snapshots and sound list. Main thread.
void ConfigureAudio(ZDAudio::AudioInterface& audio);
/// The clapper board's clap (for AnimAudio), shared.
std::shared_ptr<const ZDAudio::AudioClipReference> ClapperClip();

}  // namespace GameContent
