/*
 * Picks the music for the current phase of the game. Start and the two events go through Switch,
 * which hands PlayTrack a role only when it differs from the last one.
 */
#include "gameplay/GameMusic.h"

#include "core/Zandor.h"
#include "gameplay/GameSounds.h"
#include "gameplay/GameplayEvents.h"


void GameMusic::Awake() {
    GameplayEvents::GameStarted.Subscribe(this, [this] { Switch("MusicMain"); });
    GameplayEvents::RestartedGame.Subscribe(this, [this] { Switch("MusicMenu"); });
}

void GameMusic::Start() { Switch("MusicMenu"); }

void GameMusic::Switch(const char* role) {
    // GameStarted comes twice per drop (the tap, then the release): the track plays on, not again.
    if (m_playing == role) return;
    m_playing = role;
    PlayTrack(role);
}

void GameMusic::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this);
    GameplayEvents::RestartedGame.Unsubscribe(this);
}

void GameMusic::PlayTrack(const char* role) {
    // With no audio or no clip for the role, the play call is skipped.
    if (const ZDAudio::AudioClipReference* track = GameSounds::Resolve(GameSounds::Role(role)))
        Zandor::PlayMusic(*track, 0, true, true, {}, CHANNEL_MUSIC, 1.f);
}
