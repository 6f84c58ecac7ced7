/*
 * Runs playback as a state machine on the main thread, fed by one decoding thread through a short
 * queue. Prepare starts the worker, which opens the file and pushes timestamped frames; Update
 * polls the queue, advances the clock and turns worker results into states, sprites and callbacks.
 * The worker reports failures and the end of the file only through fields guarded by m_mutex, so
 * the state itself changes on the main thread alone. StopWorker has to finish before another
 * worker starts.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprites.h"
#include "engine/ui/Image.h"

namespace Engine {
namespace {

// Frames decoded ahead of the clock: enough to ride out a slow decode, small enough to stay light (a
// 640 × 360 frame is 0.9 MB).
constexpr size_t QUEUE_AHEAD = 3;

std::atomic<uint64_t> s_nextPlayerId{1};

}  // namespace

VideoPlayer::VideoPlayer() : m_spriteName("video/" + std::to_string(s_nextPlayerId.fetch_add(1))) {}

// A std::thread destroyed while still joinable terminates the program, so the worker is joined
// here even if OnDestroy never ran.
VideoPlayer::~VideoPlayer() { StopWorker(); }

void VideoPlayer::SetTargetImage(Image* image) {
    m_target = image;
    ApplyAlpha();
}

// Leaves m_playWhenReady alone, so a request made by Play survives until the first frame is ready.
// It is also the way out of Failed, which Play and Stop both leave as it is.
void VideoPlayer::Prepare() {
    StopWorker();
    m_error.clear();
    m_clock = 0.0;
    m_shown = 0;
    m_loops = 0;
    m_pass = 0;
    m_width = m_height = 0;
    m_duration = 0.0;
    if (m_path.empty()) {
        Fail("no video file set");
        return;
    }
    m_state = State::Preparing;
    StartWorker();
}

void VideoPlayer::Play() {
    switch (m_state) {
        case State::Idle:
        case State::Finished:
            // Set before Prepare because an empty path fails inside it and Fail clears the flag;
            // set afterwards, it would linger and start a later Prepare by itself.
            m_playWhenReady = true;
            Prepare();
            break;
        case State::Preparing: m_playWhenReady = true; break;
        case State::Prepared:
        case State::Paused: m_state = State::Playing; break;
        case State::Playing:
        case State::Failed: break;
    }
}

void VideoPlayer::Pause() {
    if (m_state == State::Playing) m_state = State::Paused;
    // Pausing while still preparing cancels the pending start, so the player comes to rest in
    // Prepared.
    m_playWhenReady = false;
}

void VideoPlayer::Stop() {
    StopWorker();
    m_playWhenReady = false;
    if (m_state != State::Failed) m_state = State::Idle;
}

void VideoPlayer::FadeTo(float alpha, float seconds) {
    m_fadeTarget = std::clamp(alpha, 0.f, 1.f);
    if (seconds <= 0.f) {
        m_alpha = m_fadeTarget;
        m_fadeSpeed = 0.f;
        ApplyAlpha();
    } else {
        // Speed comes from the remaining distance: from 1 to 0.25 over 3 seconds gives 0.25 per
        // second. Already at the target, it is 0 and no fade runs.
        m_fadeSpeed = std::fabs(m_fadeTarget - m_alpha) / seconds;
    }
}

void VideoPlayer::StartWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        m_opened = false;
        m_ended = false;
        m_stopRequested = false;
        m_workerError.clear();
    }
    m_decoded = 0;
    // The worker gets its own copies of the path and size limits, so the setters can change the
    // members while it runs.
    m_worker = std::thread(&VideoPlayer::WorkerMain, this, m_path, m_maxWidth, m_maxHeight);
}

void VideoPlayer::StopWorker() {
    if (!m_worker.joinable()) return;
    {
        // Setting the flag under the lock keeps the worker from missing the wake-up between
        // testing its condition and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    // Joined without holding m_mutex, which the worker may need in order to finish. The caller
    // blocks until any decode in progress returns.
    m_worker.join();
    std::lock_guard lock(m_mutex);
    m_queue.clear();
}

void VideoPlayer::WorkerMain(std::string path, int maxWidth, int maxHeight) {
    VideoDecoder decoder;
    std::string error;
    if (!decoder.Open(path, &error, maxWidth, maxHeight)) {
        std::lock_guard lock(m_mutex);
        m_workerError = error;
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_opened = true;
        m_workerWidth = decoder.width();
        m_workerHeight = decoder.height();
        m_workerDuration = decoder.duration();
    }
    const double frameStep = decoder.frameRate() > 0.0 ? 1.0 / decoder.frameRate() : 1.0 / 30.0;
    double passOffset = 0.0;  // time of the current pass's start on the playback clock
    double lastTime = -1.0;
    int pass = 0;
    Decoded next;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Only this thread adds frames, so the room found here is still there at the push, and
            // decoding can run unlocked.
            m_wake.wait(lock, [&] { return m_stopRequested || m_queue.size() < QUEUE_AHEAD; });
            if (m_stopRequested) return;
        }
        if (!decoder.Next(next.frame, &error)) {
            // A negative lastTime means this pass gave no frame; treating that as an error also
            // keeps a looping file without frames from rewinding forever.
            if (!error.empty() || lastTime < 0.0) {
                std::lock_guard lock(m_mutex);
                m_workerError = error.empty() ? "cannot play " + path + ": no frames" : error;
                return;
            }
            if (!m_looping.load()) {
                std::lock_guard lock(m_mutex);
                m_ended = true;
                return;
            }
            if (!decoder.Rewind(&error)) {
                std::lock_guard lock(m_mutex);
                m_workerError = "cannot loop " + path + ": " + error;
                return;
            }
            // lastTime already includes the earlier offset, so passes add up. At 25 frames per
            // second with a last frame at 9.96, the next pass starts at 10.00 and the one after at
            // 20.00.
            passOffset = lastTime + frameStep;
            lastTime = -1.0;
            ++pass;
            continue;
        }
        next.frame.time += passOffset;
        lastTime = next.frame.time;
        next.pass = pass;
        ++m_decoded;
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(next));
        next = Decoded{};
    }
}

void VideoPlayer::Fail(const std::string& why) {
    m_state = State::Failed;
    m_error = why;
    m_playWhenReady = false;
    Log::Write(LogSeverity::Warning, "video", why);
    // Called last, with the state already Failed, so a handler may call Prepare to try again.
    if (errorReceived) errorReceived(why);
}

void VideoPlayer::Update() {
    if (m_fadeSpeed > 0.f) {
        const float step = m_fadeSpeed * Time::unscaledDeltaTime();
        // Clamping lands exactly on the target, which makes the equality test below reliable.
        m_alpha = m_alpha < m_fadeTarget ? std::min(m_fadeTarget, m_alpha + step) : std::max(m_fadeTarget, m_alpha - step);
        if (m_alpha == m_fadeTarget) m_fadeSpeed = 0.f;
        ApplyAlpha();
    }
    if (m_state == State::Idle || m_state == State::Failed || m_state == State::Finished) return;

    if (m_state == State::Preparing) {
        std::string error;
        bool ready = false;
        {
            std::lock_guard lock(m_mutex);
            error = m_workerError;
            // The first frame is only looked at, not removed, so playback still takes and counts
            // it when its time comes.
            ready = m_opened && !m_queue.empty();
            if (ready) {
                m_width = m_workerWidth;
                m_height = m_workerHeight;
                m_duration = m_workerDuration;
                Show(m_queue.front().frame);  // the first picture is up before Play, like a poster
            }
        }
        if (!error.empty()) {
            // Done after the lock is released, since StopWorker takes the same mutex.
            StopWorker();
            Fail(error);
            return;
        }
        if (!ready) return;
        m_state = m_playWhenReady ? State::Playing : State::Prepared;
        m_playWhenReady = false;
        if (prepareCompleted) prepareCompleted();
        // The callback may have called Play, Pause or Stop, so the state is read again.
        if (m_state != State::Playing) return;
    }
    if (m_state != State::Playing) return;

    m_clock += Time::unscaledDeltaTime();
    bool haveFrame = false;
    Decoded due;
    bool ended = false;
    std::string error;
    {
        std::lock_guard lock(m_mutex);
        // Late frames are skipped, not replayed: with the clock at 0.10 and frames at 0.00, 0.04
        // and 0.08 queued, all three count as shown but only the last is drawn.
        while (!m_queue.empty() && m_queue.front().frame.time <= m_clock) {
            due = std::move(m_queue.front());
            m_queue.pop_front();
            haveFrame = true;
            ++m_shown;
            // The worker may have rewound some frames earlier; a loop counts only once the next
            // pass's first frame is due.
            if (due.pass != m_pass) {
                m_pass = due.pass;
                ++m_loops;
                if (loopPointReached) loopPointReached();
            }
        }
        ended = m_ended && m_queue.empty();
        error = m_workerError;
    }
    // Frames taken above leave room in the queue, which a waiting worker needs to be told about.
    m_wake.notify_all();
    if (haveFrame) Show(due.frame);
    if (!error.empty()) {
        StopWorker();
        Fail(error);
    } else if (ended) {
        StopWorker();
        // Set before the callback, so a handler that calls Play starts the file again.
        m_state = State::Finished;
        if (loopPointReached) loopPointReached();
    }
}

void VideoPlayer::Show(const VideoFrame& frame) {
    const Renderer* renderer = Renderer::Current();
    if (renderer == nullptr || renderer->headless()) return;  // timed, not drawn
    Sprites::Register(m_spriteName, frame.image);
    if (Image* image = m_target.Get()) image->SetSprite(m_spriteName);
}

void VideoPlayer::ApplyAlpha() {
    if (Image* image = m_target.Get()) {
        Color c = image->color();
        c.a = m_alpha;
        image->SetColor(c);
    }
}

void VideoPlayer::OnDestroy() {
    StopWorker();
    Sprites::Unregister(m_spriteName);
}

}  // namespace Engine
