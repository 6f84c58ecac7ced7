#pragma once
// VideoPlayer: plays one video file into a UI Image. A worker thread owned by the player opens and decodes
// the file (VideoDecoder) a few frames ahead; every frame the player takes the frames whose time has come
// on the main thread, and, when a drawing renderer is current, publishes the newest one as the sprite
// `spriteName()` and points the target Image at it (the GL backend re-uploads a sprite when its revision
// changes). Headless (no renderer, or the null renderer) frames are decoded and timed exactly the same but
// never copied into the sprite table.
//
// Playback runs on real (unscaled) time, so slow motion elsewhere does not slow a video down. The fade
// moves the target Image's colour alpha. Mute is the player's sound switch: the state callers set and read
// (the advert events mute promotions); the player decodes no sound track, so a muted and an unmuted player
// show the same pictures.
//
// Ownership: owned by its GameObject; owns its worker thread (joined on Stop, on a new Prepare and when the
// component is destroyed) and its sprite entry (removed when destroyed). Main thread only, apart from the
// worker it owns.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/video/VideoDecoder.h"

namespace Engine {

class Image;

/// A video file shown in a UI Image.
class VideoPlayer : public Component {
public:
    /// Where the player is.
    enum class State {
        Idle,       ///< Nothing prepared (new, or after Stop).
        Preparing,  ///< The worker is opening the file and decoding the first frame.
        Prepared,   ///< The first frame is ready; Play starts at once.
        Playing,    ///< Frames advance with real time.
        Paused,     ///< Frames held; Play continues.
        Finished,   ///< The last frame was shown (never reached while looping).
        Failed,     ///< The file could not be played; error() says why.
    };

    VideoPlayer();
    ~VideoPlayer() override;

    /// The file to play (a path on disk). Takes effect at the next Prepare.
    void SetPath(std::string path) { m_path = std::move(path); }
    const std::string& path() const { return m_path; }
    /// The Image frames are shown in (may be null: frames are then only decoded and timed).
    void SetTargetImage(Image* image);
    /// Frames are shrunk to fit this size when larger (0 × 0: the file's own size). Takes effect at Prepare.
    void SetMaxSize(int width, int height) { m_maxWidth = width, m_maxHeight = height; }
    /// Loop: at the end of the file playback starts over (loopPointReached is raised each time).
    void SetLooping(bool looping) { m_looping = looping; }
    bool isLooping() const { return m_looping; }
    /// The sound switch (see the file comment).
    void SetMuted(bool muted) { m_muted = muted; }
    bool muted() const { return m_muted; }

    /// Starts opening the file on the worker thread (stopping what played before). prepareCompleted or
    /// errorReceived follows on a later frame.
    void Prepare();
    /// Plays from where it is; before the first frame is ready, playback starts as soon as it is.
    /// Prepares first when Idle. Does nothing after a failure.
    void Play();
    /// Holds the current frame.
    void Pause();
    /// Stops the worker and forgets the frames: back to Idle (the last frame stays on the Image).
    void Stop();
    /// Moves the target Image's alpha to `alpha` (0..1) over `seconds` of real time (0: at once).
    void FadeTo(float alpha, float seconds);
    /// The alpha the fade has reached.
    float alpha() const { return m_alpha; }

    State state() const { return m_state; }
    /// True in Prepared, Playing and Paused.
    bool isPrepared() const { return m_state == State::Prepared || m_state == State::Playing || m_state == State::Paused; }
    bool isPlaying() const { return m_state == State::Playing; }
    /// Why the file could not be played (empty otherwise).
    const std::string& error() const { return m_error; }
    /// Frame size in pixels (0 until prepared).
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Length of one pass in seconds as the file declares it (0 until prepared or when unknown).
    double duration() const { return m_duration; }
    /// Seconds of playback since Play (all loops together).
    double time() const { return m_clock; }
    /// Frames decoded by the worker since Prepare (all loops).
    int framesDecoded() const { return m_decoded.load(); }
    /// Frames whose time came while playing (shown, or in headless runs, timed).
    int framesShown() const { return m_shown; }
    /// Times the end of the file was passed while looping.
    int loops() const { return m_loops; }
    /// The sprite name frames are published under (unique per player).
    const std::string& spriteName() const { return m_spriteName; }

    /// Raised once the first frame is ready.
    std::function<void()> prepareCompleted;
    /// Raised when the file cannot be played, with the reason.
    std::function<void(const std::string&)> errorReceived;
    /// Raised at the end of each pass (looping) and when a non-looping video ends.
    std::function<void()> loopPointReached;

    void Update() override;
    void OnDestroy() override;

private:
    struct Decoded {
        VideoFrame frame;
        int pass = 0;  // which loop the frame belongs to
    };
    void StartWorker();
    void StopWorker();
    void WorkerMain(std::string path, int maxWidth, int maxHeight);
    void Show(const VideoFrame& frame);
    void ApplyAlpha();
    void Fail(const std::string& why);

    std::string m_path;
    WeakRef<Image> m_target;
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    std::atomic<bool> m_looping{false};
    bool m_muted = false;
    bool m_playWhenReady = false;

    State m_state = State::Idle;
    std::string m_error;
    int m_width = 0;
    int m_height = 0;
    double m_duration = 0.0;
    double m_clock = 0.0;
    int m_shown = 0;
    int m_loops = 0;
    int m_pass = 0;
    float m_alpha = 1.f;
    float m_fadeTarget = 1.f;
    float m_fadeSpeed = 0.f;  // alpha per second; 0 = no fade running
    std::string m_spriteName;

    // Shared with the worker, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Decoded> m_queue;
    bool m_opened = false;
    bool m_ended = false;
    bool m_stopRequested = false;
    std::string m_workerError;
    int m_workerWidth = 0;
    int m_workerHeight = 0;
    double m_workerDuration = 0.0;
    std::atomic<int> m_decoded{0};
    std::thread m_worker;
};

}  // namespace Engine
