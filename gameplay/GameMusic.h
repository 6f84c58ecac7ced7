#pragma once
// GameMusic: the music of the loop — the menu track while the start screen shows, the main track from the
// drop until the game restarts. Both loop on the music channel (the player's music toggle silences them
// through the mixer). Lives on the game's manager object.
#include <string>

#include "engine/Component.h"

/// The music switcher. Ownership: owned by its GameObject.
class GameMusic : public Engine::Component {
public:
    /// The music channel.
    static constexpr int CHANNEL_MUSIC = 1;

    /// Listens to GameStarted and RestartedGame.
    void Awake() override;
    /// Starts the menu track.
    void Start() override;
    /// Stops listening.
    void OnDestroy() override;

    /// Plays the sound list's `role` ("MusicMain", "MusicMenu") looping on the music channel.
    static void PlayTrack(const char* role);

private:
    void Switch(const char* role);
    std::string m_playing;  // the role playing now
};
