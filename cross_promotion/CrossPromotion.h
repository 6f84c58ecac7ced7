#pragma once
// CrossPromotion: the promotion player. It plays its location's current ad — the cached video, else the
// still image from the content host, or nothing for a blank slot — and moves through the location's ads.
//
// PlayAd(played, error, continuedPlay): with internet and a location that CanShow(), plays; otherwise hides
// (or, without a visual container, destroys its object) and calls `played`, then `error`. Each play makes the
// ad at the location's index current and, as it starts, moves the rotation on: an ad repeats "loop_count"
// more times (a negative count: for ever) before the index advances. A blank slot hides the view for its
// timer; a position past the end of the list (it does not loop) hides the view and reports `error`. A still image shows for the ad's timer (or the settings' image display time when that is 0). A video
// that does not prepare within MaxWaitTime seconds, or cannot be played, falls back to the still image; an
// image that cannot be loaded ends the play with `error`. With continuedPlay (the ambient view) the next ad
// follows when one ends and each video fades in and out over FADE_TIME; otherwise the player stops after one
// play and a video leaves its last frame on screen.
//
// Sound: a location marked mute plays without an audio source; otherwise an audio source accompanies each
// video. While another advert shows (AdStartedShow until AdShown) the player is muted.
//
// The tap (PressedAdd) opens the current ad's link when it is an http(s) or store address.
//
// Ownership: owned by its object; refers to its widgets weakly and to its location (owned by the manager for
// the life of the process). The video player and audio source are components it adds to its own object.
// Main thread only; every wait is a routine, and they all stop when the object is switched off or destroyed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/BaseBehaviour.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Engine {
class AudioSource;
class GameObject;
class Image;
class Texture;
class VideoPlayer;
}  // namespace Engine

namespace ZDCrossPromotion::CrossPromotion {
class CrossPromotionLocation;
}

namespace ZDCrossPromotion::UI {

/// An object switched with the display: active = show while showing, active = !show while hidden.
struct VisualDependency {
    bool show = true;
    Engine::WeakRef<Engine::GameObject> target;
};

/// The promotion player.
class CrossPromotion : public ZDCore::BaseBehaviour {
public:
    /// Fade-in and fade-out time of a video in continued play, seconds.
    static constexpr float FADE_TIME = 0.5f;

    /// The template's parts: the raw image (required), the object shown while something displays and the
    /// loading spinner (both optional).
    void SetWidgets(Engine::Image* image, Engine::GameObject* visualContainer, Engine::GameObject* loadingSpinner);

    /// The location to play and the objects switched with the display.
    void Initialize(ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* location, std::vector<VisualDependency> visualDependencies);
    /// Plays (see the file comment).
    void PlayAd(std::function<void()> videoPlayedCallback, std::function<void()> videoErrorCallback, bool continuedPlay);
    /// True when the location has something to show now.
    bool HasVideosToShow() const;
    /// The current ad's name ("" without one).
    std::string GetCurrentAdAnalyticName() const;
    /// The tap on the promotion: the negative button sound and the current ad's link.
    void PressedAdd();
    /// Shows the visual container and switches the dependencies.
    void Show();
    /// Hides the visual container and switches the dependencies back.
    void Hide();
    /// Mutes (true) or unmutes the sound of what plays; a location marked mute stays silent.
    void Mute(bool mute);

    /// True between Show and Hide.
    bool IsShowing() const { return m_showing; }
    /// The video player of the current video, or null.
    Engine::VideoPlayer* GetVideoPlayer() const { return m_videoPlayer.Get(); }
    /// The audio source of the current video, or null.
    Engine::AudioSource* GetAudioSource() const { return m_audioSource.Get(); }
    /// True while muted by the advert events.
    bool IsMuted() const { return m_muted; }
    /// Videos that reached their end in this player.
    int VideosPlayed() const { return m_videosPlayed; }
    /// Frames decoded by the video players of this player, all videos together.
    int FramesDecoded() const;
    /// True while a video prepares or plays.
    bool IsPlayingVideo() const;
    /// True when the image element shows the still image now.
    bool ShowsStillImage() const { return m_showingStill; }

    /// Subscribes to the advert events.
    void Awake() override;
    /// Stops every routine of the player.
    void OnDisable() override;
    /// Unsubscribes and drops its image sprite.
    void OnDestroy() override;

private:
    void PlayAdInternal(bool replay);
    void AfterPlayActions();
    void CheckWhatPlayNext();
    void LoadImage();
    void PlayVideo(const std::string& path);
    void DestroyVideoPlayer();
    void UpdateSpinner();
    void SetImageAlpha(float alpha);
    void Call(const std::function<void()>& callback, const char* what);
    Engine::Routine WaitTime(int64_t ms);
    Engine::Routine StartStaticAd();
    Engine::Routine RunVideo();
    std::string StillSpriteName() const;

    Engine::WeakRef<Engine::Image> m_image;
    Engine::WeakRef<Engine::GameObject> m_visualContainer;
    Engine::WeakRef<Engine::GameObject> m_loadingSpinner;
    std::vector<VisualDependency> m_visualDependencies;
    ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* m_adLocation = nullptr;
    Engine::WeakRef<Engine::VideoPlayer> m_videoPlayer;
    Engine::WeakRef<Engine::AudioSource> m_audioSource;
    int m_currentLoopCounter = 0;
    bool m_continuedPlay = false;
    std::function<void()> m_videoPlayedCallback;
    std::function<void()> m_videoErrorCallback;
    std::shared_ptr<Engine::Texture> m_texture;
    bool m_imageLoading = false;
    bool m_videoPreparing = false;
    bool m_showing = false;
    bool m_showingStill = false;
    bool m_muted = false;
    int m_videosPlayed = 0;
    int m_framesBefore = 0;  // frames decoded by the video players already destroyed
};

}  // namespace ZDCrossPromotion::UI
