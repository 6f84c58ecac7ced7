#pragma once
// Game time and real time, sampled once per frame by the App.
//
// Two named streams:
//  - scaled (game) time: deltaTime() = unscaledDeltaTime() * timeScale(), time() is its sum. The action
//    replay slows the game by lowering timeScale; a scale of 0 freezes game time (and physics steps).
//  - unscaled (real) time: unscaledDeltaTime() is the real length of the frame (the fixed 1/60 s in the
//    headless driver), unscaledTime()/realtimeSinceStartup() its sum.
// A frame's real delta is limited to maximumDeltaTime() (1/3 s) so a stall does not explode the physics.
// Inside FixedUpdate and the physics step, deltaTime() answers fixedDeltaTime() (scaled steps: the
// physics accumulator is fed with scaled time). The wall clock (epoch milliseconds) is Engine::Clock,
// a separate thing. All of this is main-thread state.
#include <cstdint>

namespace Engine {

/// Frame timing. Static; written by App::Frame, read by everyone on the main thread.
class Time {
public:
    /// Scaled seconds of the current frame (fixedDeltaTime() inside fixed steps).
    static float deltaTime();
    /// Real seconds of the current frame (after the maximumDeltaTime limit).
    static float unscaledDeltaTime();
    /// Factor from real to game time (1 = normal speed; ≥ 0).
    static float timeScale();
    /// Sets the time scale; negative values are treated as 0. Takes effect from the next frame.
    static void SetTimeScale(float scale);
    /// Number of frames begun since the app started (1 during the first frame, 0 before it).
    static int frameCount();
    /// Scaled seconds since the app started, at the beginning of this frame.
    static float time();
    /// time() in double precision (routine waits use this).
    static double timeAsDouble();
    /// Unscaled seconds since the app started, at the beginning of this frame.
    static float unscaledTime();
    /// unscaledTime() in double precision.
    static double unscaledTimeAsDouble();
    /// Real seconds since the app started, sampled at the beginning of this frame (same as unscaledTime()).
    static float realtimeSinceStartup();
    /// Length of one fixed physics step in scaled seconds (default 1/60).
    static float fixedDeltaTime();
    /// Sets the fixed step (clamped to at least 1e-4 s).
    static void SetFixedDeltaTime(float seconds);
    /// Longest real frame delta accepted (default 1/3 s).
    static float maximumDeltaTime();
    /// Sets the longest real frame delta.
    static void SetMaximumDeltaTime(float seconds);
    /// Frames per second the app loop aims at (default 60).
    static int targetFrameRate();
    /// Sets the target frame rate (values ≤ 0 mean 60).
    static void SetTargetFrameRate(int fps);
    /// True while fixed steps run (FixedUpdate, physics step, contact dispatch).
    static bool inFixedTimeStep();

    // ---- engine side: called by App ----
    /// Starts a frame lasting `unscaledDelta` real seconds: advances frameCount and both clocks.
    static void BeginFrame(float unscaledDelta);
    /// Enters/leaves the fixed-step part of the frame (deltaTime() answers fixedDeltaTime() inside).
    static void SetInFixedStep(bool inside);
    /// Back to the start state (frame 0, time 0, scale 1, fixed step 1/60, 60 fps). Tests and App start.
    static void Reset();
};

}  // namespace Engine
