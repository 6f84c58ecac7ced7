/*
 * Turns sound names into clips and plays them through the audio system. A SoundClip holds a list
 * name, an index and a volume; Resolve looks it up at play time, so clips can be made while no
 * audio exists. One shared listener, when set, is told of each valid request before the lookup.
 */
#include "gameplay/GameSounds.h"

#include <array>
#include <utility>

#include "audio/AudioSoundList.h"
#include "core/Umbrella.h"
#include "core/Zandor.h"
#include "engine/Random.h"

namespace {

GameSounds::Listener& TheListener() {
    static GameSounds::Listener listener;
    return listener;
}

// Entries a pick chooses among when no sound list is configured (the listener still sees the request).
constexpr int CATEGORY_LIST_ENTRIES = 3;

ZDAudio::AudioSoundList* SoundList() {
    auto* audio = ZDCore::Umbrella::Instance().Audio();
    return audio ? audio->AudioSoundList() : nullptr;
}

}  // namespace

SoundClip GameSounds::Role(const std::string& role) { return SoundClip{role, 0, 1.f}; }

std::string GameSounds::CategoryListName(SFXCategory category, bool smashed) {
    static constexpr std::array<const char*, 6> names = {"Generic", "Wood", "Metal", "Water", "Stone", "Glass"};
    const int index = static_cast<int>(category);
    // Category value 1 gives "WoodSmashedSFX" or "WoodHitSFX"; a value outside the table gives an
    // empty name, which PickCategoryClip answers with a default clip.
    if (index < 0 || index >= static_cast<int>(names.size())) return "";
    return std::string(names[static_cast<size_t>(index)]) + (smashed ? "SmashedSFX" : "HitSFX");
}

SoundClip GameSounds::PickCategoryClip(SFXCategory category, bool smashed) {
    std::string list = CategoryListName(category, smashed);
    if (list.empty()) return {};
    const ZDAudio::AudioSoundList* sounds = SoundList();
    const std::vector<ZDAudio::AudioClipReference>* entries = sounds ? sounds->FindList(list) : nullptr;
    // The range follows the list's real size: five entries give a count of 5, a missing or empty
    // list gives 3.
    const int count = entries && !entries->empty() ? static_cast<int>(entries->size()) : CATEGORY_LIST_ENTRIES;
    return SoundClip{std::move(list), Engine::Random::Range(0, count), 1.f};
}

const ZDAudio::AudioClipReference* GameSounds::Resolve(const SoundClip& clip) {
    const ZDAudio::AudioSoundList* sounds = SoundList();
    if (sounds == nullptr || !clip.valid()) return nullptr;
    // Roles come before lists, so the index matters only when the name is not a role.
    if (const ZDAudio::AudioClipReference* role = sounds->FindRole(clip.list)) return role;
    const std::vector<ZDAudio::AudioClipReference>* entries = sounds->FindList(clip.list);
    if (entries == nullptr || clip.index < 0 || clip.index >= static_cast<int>(entries->size())) return nullptr;
    return &(*entries)[static_cast<size_t>(clip.index)];
}

void GameSounds::PlayOneShot(const SoundClip& clip, float volume, int channel, float pitch) {
    if (!clip.valid()) return;
    // Told even when Resolve finds nothing, so requests can be observed without audio.
    if (TheListener()) TheListener()(clip, volume, channel, pitch);
    if (const ZDAudio::AudioClipReference* reference = Resolve(clip)) Zandor::PlayOneShotSFX(*reference, volume, channel, pitch);
}

void GameSounds::Stop(int channel) {
    if (auto* audio = ZDCore::Umbrella::Instance().Audio()) audio->Stop(channel);
}

void GameSounds::SetListener(Listener listener) { TheListener() = std::move(listener); }
