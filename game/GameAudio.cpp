/*
 * Sets up the game's sound: a mixer with four groups and four snapshots, plus a list that ties
 * each game event to a clip, both handed to the audio interface by ConfigureAudio. Groups come
 * before snapshots because a snapshot gives one level per group by position. ClapperClip stands
 * apart from that list and loads its clip by itself on first use.
 */
#include "game/GameAudio.h"

#include <string>
#include <vector>

#include "audio/AudioInterface.h"
#include "audio/AudioSoundList.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace GameContent {
namespace {

// `file` is the bare name without folder or extension: "Coin" becomes "Audio/Coin.ogg".
ZDAudio::AudioClipReference Clip(const std::string& file, float volume = 1.f) {
    return {Engine::AudioClip::Load("Audio/" + file + ".ogg"), volume};
}

// A material needs both numbered recordings: "Wood" loads WoodHit1 and WoodHit2.
std::vector<ZDAudio::AudioClipReference> Variants(const std::string& material) {
    return {Clip(material + "Hit1"), Clip(material + "Hit2")};
}

std::shared_ptr<ZDAudio::AudioSoundList> BuildSoundList() {
    auto list = std::make_shared<ZDAudio::AudioSoundList>();
    list->GenericHitSFX = Variants("Generic");
    list->WoodHitSFX = Variants("Wood");
    list->MetalHitSFX = Variants("Metal");
    list->WaterHitSFX = Variants("Water");
    list->StoneHitSFX = Variants("Stone");
    list->GlassHitSFX = Variants("Glass");
    list->GenericSmashedSFX = {Clip("GenericSmashed")};
    list->WoodSmashedSFX = {Clip("WoodSmashed")};
    list->MetalSmashedSFX = {Clip("MetalSmashed")};
    list->WaterSmashedSFX = {Clip("WaterSmashed")};
    list->StoneSmashedSFX = {Clip("StoneSmashed")};
    list->GlassSmashedSFX = {Clip("GlassSmashed")};
    // The text is the file's name and need not match the field: DropWhisle loads Whistle and
    // AutoButton loads Click.
    list->Coin = Clip("Coin", 0.8f);
    list->WinSFX = Clip("Fanfare");
    list->DropWhisle = Clip("Whistle", 0.7f);
    list->Upgrade = Clip("Upgrade", 0.8f);
    list->DroppableSandHit = Clip("SandHit");
    list->DroppableUpgraded = Clip("DroppableUpgraded");
    list->ButtonPositive = Clip("ClickPositive", 0.7f);
    list->ButtonNegative = Clip("ClickNegative", 0.7f);
    list->AutoButton = Clip("Click", 0.5f);
    list->Talk = Clip("Talk");
    list->NewRecord = Clip("NewRecord");
    list->MusicMain = Clip("MusicMain");
    list->MusicMenu = Clip("MusicMenu");
    return list;
}

}  // namespace

void ConfigureAudio(ZDAudio::AudioInterface& audio) {
    auto mixer = std::make_shared<Engine::AudioMixer>("GameMixer");
    // Parents are added before their children. This order is also the column order of the snapshot
    // levels below, so a new group means a new column in each snapshot.
    mixer->AddGroup("Master");
    mixer->AddGroup("Music", AudioGroups::MASTER, MUSIC_VOLUME);
    mixer->AddGroup("SFX", AudioGroups::MASTER);
    mixer->AddGroup("Whistle", AudioGroups::SFX);
    //                                    master music         sfx  whistle
    Engine::AudioMixerSnapshot* all = mixer->AddSnapshot("All", {1.f, MUSIC_VOLUME, 1.f, 1.f});
    Engine::AudioMixerSnapshot* none = mixer->AddSnapshot("None", {0.f, 0.f, 0.f, 1.f});
    // Whistle keeps level 1 in each snapshot because it hangs under SFX: with SFX at 0 it falls
    // silent along with its parent.
    Engine::AudioMixerSnapshot* music = mixer->AddSnapshot("Music", {1.f, MUSIC_VOLUME, 0.f, 1.f});
    Engine::AudioMixerSnapshot* sfx = mixer->AddSnapshot("SFX", {1.f, 0.f, 1.f, 1.f});
    // The snapshots share one type, so swapping two of them would still compile; keep the order
    // all, none, music, sfx.
    audio.SetMixer(mixer, all, none, music, sfx);
    audio.SetAudioSoundList(BuildSoundList());
}

// The static loads the clip once, at the first call; later callers share the same read-only
// object.
std::shared_ptr<const ZDAudio::AudioClipReference> ClapperClip() {
    static const auto clip = std::make_shared<const ZDAudio::AudioClipReference>(Clip("Clapper", 0.8f));
    return clip;
}

}  // namespace GameContent
