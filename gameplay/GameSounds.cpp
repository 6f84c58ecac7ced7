#include "gameplay/GameSounds.h"

#include <array>
#include <utility>

#include "core/Umbrella.h"
#include "engine/Random.h"

namespace {

GameSounds::Listener& TheListener() {
    static GameSounds::Listener listener;
    return listener;
}

// Entries per category list in the shipped sound list; a pick chooses among them.
constexpr int CATEGORY_LIST_ENTRIES = 3;

}  // namespace

SoundClip GameSounds::Role(const std::string& role) { return SoundClip{role, 0, 1.f}; }

std::string GameSounds::CategoryListName(SFXCategory category, bool smashed) {
    static constexpr std::array<const char*, 6> names = {"Generic", "Wood", "Metal", "Water", "Stone", "Glass"};
    const int index = static_cast<int>(category);
    if (index < 0 || index >= static_cast<int>(names.size())) return "";
    return std::string(names[static_cast<size_t>(index)]) + (smashed ? "SmashedSFX" : "HitSFX");
}

SoundClip GameSounds::PickCategoryClip(SFXCategory category, bool smashed) {
    std::string list = CategoryListName(category, smashed);
    if (list.empty()) return {};
    return SoundClip{std::move(list), Engine::Random::Range(0, CATEGORY_LIST_ENTRIES), 1.f};
}

void GameSounds::PlayOneShot(const SoundClip& clip, float volume, int channel, float pitch) {
    if (!clip.valid()) return;
    if (TheListener()) TheListener()(clip, volume, channel, pitch);
}

void GameSounds::Stop(int channel) {
    if (auto* audio = ZDCore::Umbrella::Instance().Audio()) audio->Stop(channel);
}

void GameSounds::SetListener(Listener listener) { TheListener() = std::move(listener); }
