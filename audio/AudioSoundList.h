#pragma once
// AudioSoundList: the game's sounds by role — hit and destruction lists per material, and single clips for
// coins, the win fanfare, the drop whistle, buttons and the two music tracks. Built by the game's audio
// configuration (game/) from the files under "Audio/"; read through the audio access object.
#include <string>
#include <vector>

#include "audio/AudioClipReference.h"
#include "audio/SFXCategory.h"

namespace ZDAudio {

/// The sound list asset. Ownership: owns its clip references (the clips themselves are shared).
class AudioSoundList {
public:
    std::vector<AudioClipReference> GenericHitSFX;
    std::vector<AudioClipReference> WoodHitSFX;
    std::vector<AudioClipReference> MetalHitSFX;
    std::vector<AudioClipReference> WaterHitSFX;
    std::vector<AudioClipReference> StoneHitSFX;
    std::vector<AudioClipReference> GlassHitSFX;
    std::vector<AudioClipReference> GenericSmashedSFX;
    std::vector<AudioClipReference> WoodSmashedSFX;
    std::vector<AudioClipReference> MetalSmashedSFX;
    std::vector<AudioClipReference> WaterSmashedSFX;
    std::vector<AudioClipReference> StoneSmashedSFX;
    std::vector<AudioClipReference> GlassSmashedSFX;

    AudioClipReference Coin;
    AudioClipReference WinSFX;
    AudioClipReference DropWhisle;
    AudioClipReference Upgrade;
    AudioClipReference DroppableSandHit;
    AudioClipReference DroppableUpgraded;
    AudioClipReference ButtonPositive;
    AudioClipReference ButtonNegative;
    AudioClipReference AutoButton;
    AudioClipReference Talk;
    AudioClipReference NewRecord;
    AudioClipReference MusicMain;
    AudioClipReference MusicMenu;

    /// A random entry (engine random stream) of the category's destruction list when `smashed`, else of its
    /// hit list, for GENERIC to GLASS; nullptr for the other categories and for an empty list.
    const AudioClipReference* GetSFX(SFXCategory category, bool smashed) const;
    /// The category's list (hit or destruction); nullptr for ITEM_SPECIFIC and NONE.
    const std::vector<AudioClipReference>* GetList(SFXCategory category, bool smashed) const;
    /// A list by its field name ("WoodHitSFX"), or nullptr.
    const std::vector<AudioClipReference>* FindList(const std::string& name) const;
    /// A single clip by its field name ("DropWhisle"), or nullptr.
    const AudioClipReference* FindRole(const std::string& name) const;
};

}  // namespace ZDAudio
