/*
 * Runs a promotion play as a chain of routines. PlayAd stores the callbacks and enters
 * PlayAdInternal, which chooses between a blank wait, a video and a still image. RunVideo falls
 * back to StartStaticAd when preparation fails, and a still that can be shown ends in WaitTime.
 * WaitTime and a video that has run both report "played" and call CheckWhatPlayNext, which in
 * continued play leads back to PlayAdInternal. The flags m_imageLoading and m_videoPreparing tie
 * the pending loads to the routines and the spinner.
 */
#include "cross_promotion/CrossPromotion.h"

#include <cmath>

#include "ads/AdEvents.h"
#include "core/Debugger.h"
#include "core/Zandor.h"
#include "core/ui/UISounds.h"
#include "cross_promotion/CrossPromotionLocation.h"
#include "cross_promotion/CrossPromotionManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Texture.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "engine/web/Url.h"
#include "game_settings/GameSettings.h"
#include "game_settings/KitSettings.h"

namespace ZDCrossPromotion::UI {

void CrossPromotion::SetWidgets(Engine::Image* image, Engine::GameObject* visualContainer, Engine::GameObject* loadingSpinner) {
    m_image = image;
    m_visualContainer = visualContainer;
    m_loadingSpinner = loadingSpinner;
    if (loadingSpinner) loadingSpinner->SetActive(false);
}

void CrossPromotion::Awake() {
    // The handlers capture a raw this, so OnDestroy must unsubscribe with the same key; otherwise
    // an event could call into a destroyed player.
    ZDAds::Ads::AdEvents::AdStartedShow.Subscribe(this, [this] { Mute(true); });
    ZDAds::Ads::AdEvents::AdShown.Subscribe(this, [this](const std::string&) { Mute(false); });
}

void CrossPromotion::OnDisable() { StopAllRoutines(); }

void CrossPromotion::OnDestroy() {
    ZDAds::Ads::AdEvents::AdStartedShow.Unsubscribe(this);
    ZDAds::Ads::AdEvents::AdShown.Unsubscribe(this);
    Engine::Sprites::Unregister(StillSpriteName());
    BaseBehaviour::OnDestroy();
}

void CrossPromotion::Initialize(ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* location, std::vector<VisualDependency> visualDependencies) {
    m_adLocation = location;
    m_visualDependencies = std::move(visualDependencies);
    Engine::Application::SetRunInBackground(true);  // a promotion keeps playing while the window lacks focus
}

bool CrossPromotion::HasVideosToShow() const { return m_adLocation != nullptr && m_adLocation->CanShow(); }

std::string CrossPromotion::GetCurrentAdAnalyticName() const {
    return m_adLocation && m_adLocation->GetAd() ? m_adLocation->GetAd()->name : std::string();
}

// Adds the live player's count to the total kept by DestroyVideoPlayer: 300 frames kept and 40
// decoded so far give 340.
int CrossPromotion::FramesDecoded() const {
    return m_framesBefore + (m_videoPlayer.Get() ? m_videoPlayer.Get()->framesDecoded() : 0);
}

bool CrossPromotion::IsPlayingVideo() const {
    const Engine::VideoPlayer* player = m_videoPlayer.Get();
    // Prepared counts as playing, so there is no gap between the end of preparation and the moment
    // the player reports isPlaying.
    return m_videoPreparing || (player != nullptr && (player->isPlaying() || player->state() == Engine::VideoPlayer::State::Prepared));
}

// An exception from a caller's callback is logged and swallowed here, so the steps after the call,
// such as CheckWhatPlayNext, still run.
void CrossPromotion::Call(const std::function<void()>& callback, const char* what) {
    if (!callback) return;
    try {
        callback();
    } catch (...) {
        ZDCore::Debugger::Error(std::string("the promotion's ") + what + " callback threw; ignored",
                                ZDCore::Subsystem::CrossPromotion);
    }
}

void CrossPromotion::PlayAd(std::function<void()> videoPlayedCallback, std::function<void()> videoErrorCallback,
                            bool continuedPlay) {
    if (Engine::Application::InternetReachable() && HasVideosToShow()) {
        m_videoPlayedCallback = std::move(videoPlayedCallback);
        m_videoErrorCallback = std::move(videoErrorCallback);
        m_continuedPlay = continuedPlay;
        PlayAdInternal(false);
        return;
    }
    // On this path the members keep the callbacks of any earlier play; the new ones were not moved
    // from and are called straight from the parameters.
    if (m_visualContainer.Get())
        Hide();
    else
        Engine::Destroy(&gameObject());
    Call(videoPlayedCallback, "played");
    Call(videoErrorCallback, "error");
}

// With replay set the same ad repeats, so the view stays up and the texture from its first pass is
// reused. On a first pass the image is requested even when a video path exists, because RunVideo
// may need it as its fallback.
void CrossPromotion::PlayAdInternal(bool replay) {
    if (m_adLocation == nullptr || !m_adLocation->IsIndexInLimits()) {
        // The list ran out (no "loopList"): nothing to play, and the caller hears of it.
        ZDCore::Debugger::Warning("the promotion list has no ad at this position; nothing to play",
                                  ZDCore::Subsystem::CrossPromotion);
        Hide();
        Call(m_videoErrorCallback, "error");
        return;
    }
    m_adLocation->UpdateAd();
    if (m_adLocation->IsEmptyAd()) {
        Hide();
        StartRoutine(WaitTime(m_adLocation->GetTimer()));
        m_adLocation->CacheNext();
    } else {
        if (!replay) {
            Hide();
            LoadImage();
            m_adLocation->CacheNext();
        }
        if (auto path = m_adLocation->GetVideoPath())
            PlayVideo(*path);
        else
            StartRoutine(StartStaticAd());
    }
    AfterPlayActions();
}

// The counter holds the repeats already granted to the ad at the index. With a loop count of 2 the
// first two plays raise it to 1 and 2, and the third advances the index and resets it to 0, making
// three plays in all.
void CrossPromotion::AfterPlayActions() {
    const int loopCount = m_adLocation->GetLoopCount();
    if (loopCount < 0 || m_currentLoopCounter < loopCount) {
        ++m_currentLoopCounter;
    } else {
        m_adLocation->BumpIndex();
        m_currentLoopCounter = 0;
    }
}

void CrossPromotion::CheckWhatPlayNext() {
    if (!m_continuedPlay) return;
    DestroyVideoPlayer();
    // A nonzero counter means AfterPlayActions kept the index on the same ad, hence a replay. The
    // old player is destroyed first so that PlayVideo builds a new one, with its own audio source
    // where the location has sound.
    PlayAdInternal(m_currentLoopCounter != 0);
}

// Waits in real time, so a changed or paused game time scale does not stretch the display: 2500 ms
// is 2.5 s.
Engine::Routine CrossPromotion::WaitTime(int64_t ms) {
    co_await Engine::WaitForSecondsRealtime(static_cast<float>(ms) / 1000.f);
    Call(m_videoPlayedCallback, "played");
    CheckWhatPlayNext();
}

// The instance id keeps several players from replacing each other's registered still.
std::string CrossPromotion::StillSpriteName() const { return "CrossPromotion" + std::to_string(instanceId()); }

void CrossPromotion::LoadImage() {
    // The previous ad's texture goes first; if this ad has no image or its load fails,
    // StartStaticAd finds none and reports the error instead of showing the old picture.
    m_texture.reset();
    std::optional<std::string> url = m_adLocation->GetImage();
    if (!url) {
        m_imageLoading = false;
        return;
    }
    m_imageLoading = true;
    UpdateSpinner();
    // The request can outlive this object, so its callbacks reach the player through a weak
    // reference and do nothing once it is gone.
    Engine::WeakRef<CrossPromotion> self(this);
    ImageRequest(
        *url,
        [self](const std::shared_ptr<Engine::Texture>& texture) {
            if (CrossPromotion* p = self.Get()) {
                p->m_texture = texture;
                p->m_imageLoading = false;
            }
        },
        [self](const std::string& error) {
            if (CrossPromotion* p = self.Get()) {
                ZDCore::Debugger::Warning("promotion image not loaded: " + error, ZDCore::Subsystem::CrossPromotion);
                p->m_texture.reset();
                p->m_imageLoading = false;
            }
        },
        {}, std::to_string(instanceId()), static_cast<float>(ZDCrossPromotion::CrossPromotion::CrossPromotionManager::MaxWaitTime()));
}

Engine::Routine CrossPromotion::StartStaticAd() {
    // The image request may still be pending, both for a plain still and after a failed video.
    // Either request callback clears the flag, which ends the wait.
    co_await Engine::WaitWhile([this] { return m_imageLoading; });
    UpdateSpinner();
    if (!m_texture || m_image.Get() == nullptr) {
        Hide();
        Call(m_videoErrorCallback, "error");
        co_return;
    }
    Show();
    Engine::Sprites::Register(StillSpriteName(), *m_texture);
    m_image.Get()->SetSprite(StillSpriteName());
    SetImageAlpha(1.f);
    m_showingStill = true;
    int64_t ms = m_adLocation ? m_adLocation->GetTimer() : 0;
    // The ad's own timer wins when positive; otherwise the settings' time is used, or 0 without
    // settings.
    if (ms <= 0) {
        auto settings = Zandor::GetGameSettings();
        ms = settings && settings->crossPromotionSettings ? settings->crossPromotionSettings->ambientImageBackupDisplayTime : 0;
    }
    co_await WaitTime(ms);
}

void CrossPromotion::PlayVideo(const std::string& path) {
    Engine::VideoPlayer* player = m_videoPlayer.Get();
    if (player == nullptr) {
        player = gameObject().AddComponent<Engine::VideoPlayer>();
        m_videoPlayer = player;
        // A muted location routes no sound at all; otherwise the video's sound has a source of its own.
        if (!m_adLocation->Muted()) m_audioSource = gameObject().AddComponent<Engine::AudioSource>();
    }
    // An advert may already be showing when a video starts, so the remembered m_muted is applied
    // here as well as in Mute.
    player->SetMuted(m_muted || m_adLocation->Muted());
    if (Engine::AudioSource* source = m_audioSource.Get()) source->SetVolume(m_muted ? 0.f : 1.f);
    player->SetTargetImage(m_image.Get());
    player->SetPath(path);
    player->Prepare();
    m_videoPreparing = true;
    UpdateSpinner();
    StartRoutine(RunVideo());
}

Engine::Routine CrossPromotion::RunVideo() {
    Engine::WeakRef<Engine::VideoPlayer> ref = m_videoPlayer;
    float waited = 0.f;
    const float limit = static_cast<float>(ZDCrossPromotion::CrossPromotion::CrossPromotionManager::MaxWaitTime());
    // Polls once per frame and adds up unscaled time, so the limit also runs out while the game is
    // paused. The weak reference is read anew because the player can disappear between frames.
    while (ref.Get() && !ref.Get()->isPrepared()) {
        if (ref.Get()->state() == Engine::VideoPlayer::State::Failed || waited > limit) {
            ZDCore::Debugger::Warning(ref.Get()->state() == Engine::VideoPlayer::State::Failed
                                          ? "promotion video cannot play: " + ref.Get()->error()
                                          : std::string("promotion video did not prepare in time"),
                                      ZDCore::Subsystem::CrossPromotion);
            ref.Get()->Stop();
            // Must be cleared before StartStaticAd, whose UpdateSpinner keeps the spinner on while
            // either loading flag is set.
            m_videoPreparing = false;
            co_await StartStaticAd();
            co_return;
        }
        co_await Engine::NextFrame();
        waited += Engine::Time::unscaledDeltaTime();
    }
    Engine::VideoPlayer* player = ref.Get();
    if (player == nullptr) co_return;
    m_videoPreparing = false;
    m_showingStill = false;
    Show();
    SetImageAlpha(m_continuedPlay ? 0.f : 1.f);
    UpdateSpinner();
    player->Play();
    while ((player = ref.Get()) != nullptr && (player->isPlaying() || player->state() == Engine::VideoPlayer::State::Prepared)) {
        if (m_continuedPlay) {
            // The distance to the nearer end sets the opacity: in a 10 s video, 0.25 s gives alpha
            // 0.5 and 9.9 s gives 0.2. With no known duration the video only fades in.
            const double edge = player->duration() > 0.0 ? std::min(player->time(), player->duration() - player->time())
                                                         : player->time();
            SetImageAlpha(static_cast<float>(std::clamp(edge / FADE_TIME, 0.0, 1.0)));
        }
        co_await Engine::NextFrame();
    }
    // The loop also ends when the player stops or vanishes, so only the Finished state counts as a
    // video played to its end; "played" is reported either way.
    if (player != nullptr && player->state() == Engine::VideoPlayer::State::Finished) ++m_videosPlayed;
    if (Engine::AudioSource* source = m_audioSource.Get()) Engine::Destroy(source);
    m_audioSource.Reset();
    Call(m_videoPlayedCallback, "played");
    CheckWhatPlayNext();
}

void CrossPromotion::DestroyVideoPlayer() {
    if (Engine::VideoPlayer* player = m_videoPlayer.Get()) {
        // The count must be saved before the player is destroyed, and the reference is reset below
        // so that FramesDecoded does not add it twice.
        m_framesBefore += player->framesDecoded();
        Engine::Destroy(player);
    }
    m_videoPlayer.Reset();
    if (Engine::AudioSource* source = m_audioSource.Get()) Engine::Destroy(source);
    m_audioSource.Reset();
}

void CrossPromotion::UpdateSpinner() {
    if (Engine::GameObject* spinner = m_loadingSpinner.Get()) spinner->SetActive(m_imageLoading || m_videoPreparing);
}

void CrossPromotion::SetImageAlpha(float alpha) {
    if (Engine::Image* image = m_image.Get()) image->SetColor({1.f, 1.f, 1.f, alpha});
}

void CrossPromotion::Show() {
    m_showing = true;
    if (Engine::GameObject* container = m_visualContainer.Get()) container->SetActive(true);
    for (const VisualDependency& dependency : m_visualDependencies)
        if (Engine::GameObject* target = dependency.target.Get()) target->SetActive(dependency.show);
}

void CrossPromotion::Hide() {
    m_showing = false;
    m_showingStill = false;
    if (Engine::GameObject* container = m_visualContainer.Get()) container->SetActive(false);
    for (const VisualDependency& dependency : m_visualDependencies)
        if (Engine::GameObject* target = dependency.target.Get()) target->SetActive(!dependency.show);
}

// Unmuting lifts only the advert's mute: the video player stays muted when the location itself is
// marked mute.
void CrossPromotion::Mute(bool mute) {
    m_muted = mute;
    if (Engine::VideoPlayer* player = m_videoPlayer.Get()) player->SetMuted(mute || (m_adLocation && m_adLocation->Muted()));
    if (Engine::AudioSource* source = m_audioSource.Get()) source->SetVolume(mute ? 0.f : 1.f);
}

void CrossPromotion::PressedAdd() {
    ZDCore::UISounds::PlaySFX(ZDCore::UISound::ButtonNegative);
    const std::string url = m_adLocation ? m_adLocation->GetActionUrl() : std::string();
    // An address of another kind is refused with a warning, while an empty one, as without a
    // location, is passed over silently.
    if (Engine::Url::IsWebUrl(url) || Engine::Url::IsStoreUrl(url))
        Engine::Application::OpenURL(url);
    else if (!url.empty())
        ZDCore::Debugger::Warning("the promotion's link is neither a web nor a store address; not opened",
                                  ZDCore::Subsystem::CrossPromotion);
}

}  // namespace ZDCrossPromotion::UI
