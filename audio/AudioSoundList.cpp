/*
 * Looks up sounds in two ways: by material category for hits and destruction, and by field name
 * for configuration code or other callers that hold text. GetSFX builds on GetList and adds the
 * random choice. Results are pointers into this object's own fields, so they last no longer than
 * the list, and changing a vector can invalidate pointers to its entries.
 */
#include "audio/AudioSoundList.h"

#include <array>
#include <utility>

#include "engine/Random.h"

namespace ZDAudio {

// The category's number is the array index, so both arrays must follow the order of SFXCategory.
// Number 2 gives MetalHitSFX, or MetalSmashedSFX when `smashed` is set.
const std::vector<AudioClipReference>* AudioSoundList::GetList(SFXCategory category, bool smashed) const {
    const std::array<const std::vector<AudioClipReference>*, 6> hit = {&GenericHitSFX, &WoodHitSFX, &MetalHitSFX,
                                                                       &WaterHitSFX, &StoneHitSFX, &GlassHitSFX};
    const std::array<const std::vector<AudioClipReference>*, 6> smash = {
        &GenericSmashedSFX, &WoodSmashedSFX, &MetalSmashedSFX, &WaterSmashedSFX, &StoneSmashedSFX, &GlassSmashedSFX};
    const int index = static_cast<int>(category);
    // Categories numbered past the six materials have no list and end here.
    if (index < 0 || index >= static_cast<int>(hit.size())) return nullptr;
    return smashed ? smash[static_cast<size_t>(index)] : hit[static_cast<size_t>(index)];
}

const AudioClipReference* AudioSoundList::GetSFX(SFXCategory category, bool smashed) const {
    const std::vector<AudioClipReference>* list = GetList(category, smashed);
    if (list == nullptr || list->empty()) return nullptr;
    // The upper bound has to be exclusive: for three entries, Range(0, 3) must yield 0, 1 or 2.
    // The empty check above guarantees at least one valid index.
    return &(*list)[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(list->size())))];
}

// Names must match exactly, including case. A new list field needs its own row here to be found,
// and a known name returns its list even when that is empty.
const std::vector<AudioClipReference>* AudioSoundList::FindList(const std::string& name) const {
    const std::pair<const char*, const std::vector<AudioClipReference>*> lists[] = {
        {"GenericHitSFX", &GenericHitSFX},         {"WoodHitSFX", &WoodHitSFX},
        {"MetalHitSFX", &MetalHitSFX},             {"WaterHitSFX", &WaterHitSFX},
        {"StoneHitSFX", &StoneHitSFX},             {"GlassHitSFX", &GlassHitSFX},
        {"GenericSmashedSFX", &GenericSmashedSFX}, {"WoodSmashedSFX", &WoodSmashedSFX},
        {"MetalSmashedSFX", &MetalSmashedSFX},     {"WaterSmashedSFX", &WaterSmashedSFX},
        {"StoneSmashedSFX", &StoneSmashedSFX},     {"GlassSmashedSFX", &GlassSmashedSFX},
    };
    for (const auto& [listName, list] : lists) {
        if (name == listName) return list;
    }
    return nullptr;
}

// Finds single clips only; list names belong to FindList. A known role gives a non-null pointer
// even if its reference holds no clip, so callers check audioClip separately.
const AudioClipReference* AudioSoundList::FindRole(const std::string& name) const {
    const std::pair<const char*, const AudioClipReference*> roles[] = {
        {"Coin", &Coin},
        {"WinSFX", &WinSFX},
        {"DropWhisle", &DropWhisle},
        {"Upgrade", &Upgrade},
        {"DroppableSandHit", &DroppableSandHit},
        {"DroppableUpgraded", &DroppableUpgraded},
        {"ButtonPositive", &ButtonPositive},
        {"ButtonNegative", &ButtonNegative},
        {"AutoButton", &AutoButton},
        {"Talk", &Talk},
        {"NewRecord", &NewRecord},
        {"MusicMain", &MusicMain},
        {"MusicMenu", &MusicMenu},
    };
    for (const auto& [role, clip] : roles) {
        if (name == role) return clip;
    }
    return nullptr;
}

}  // namespace ZDAudio
