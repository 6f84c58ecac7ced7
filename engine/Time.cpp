/*
 * Holds the frame clock as one static state that BeginFrame advances and the getters read. A new
 * time scale waits in pendingScale until the next BeginFrame, so the scaled delta stays fixed
 * within a frame.
 */
#include "engine/Time.h"

#include <algorithm>

namespace Engine {
namespace {
struct TimeState {
    float deltaTime = 0.f;
    float unscaledDeltaTime = 0.f;
    float timeScale = 1.f;
    float pendingScale = 1.f;
    int frameCount = 0;
    // The sums are doubles so that small frame deltas are not lost to rounding as the total grows.
    double time = 0.0;
    double unscaledTime = 0.0;
    float fixedDeltaTime = 1.f / 60.f;
    float maximumDeltaTime = 1.f / 3.f;
    int targetFrameRate = 60;
    bool inFixed = false;
};
TimeState s_time;
}  // namespace

float Time::deltaTime() { return s_time.inFixed ? s_time.fixedDeltaTime : s_time.deltaTime; }
float Time::unscaledDeltaTime() { return s_time.unscaledDeltaTime; }
// Answers the requested scale, so a caller reads back what it has just set even though this
// frame's delta still uses the old one.
float Time::timeScale() { return s_time.pendingScale; }
void Time::SetTimeScale(float scale) { s_time.pendingScale = std::max(0.f, scale); }
int Time::frameCount() { return s_time.frameCount; }
float Time::time() { return static_cast<float>(s_time.time); }
double Time::timeAsDouble() { return s_time.time; }
float Time::unscaledTime() { return static_cast<float>(s_time.unscaledTime); }
double Time::unscaledTimeAsDouble() { return s_time.unscaledTime; }
float Time::realtimeSinceStartup() { return static_cast<float>(s_time.unscaledTime); }
float Time::fixedDeltaTime() { return s_time.fixedDeltaTime; }
void Time::SetFixedDeltaTime(float seconds) { s_time.fixedDeltaTime = std::max(1e-4f, seconds); }
float Time::maximumDeltaTime() { return s_time.maximumDeltaTime; }
// The positive floor also keeps the upper bound of the clamp in BeginFrame above its lower bound
// of 0.
void Time::SetMaximumDeltaTime(float seconds) { s_time.maximumDeltaTime = std::max(1e-4f, seconds); }
int Time::targetFrameRate() { return s_time.targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { s_time.targetFrameRate = fps > 0 ? fps : 60; }
bool Time::inFixedTimeStep() { return s_time.inFixed; }

void Time::BeginFrame(float unscaledDelta) {
    // With a limit of 1/3 and a scale of 0.5, a stall of 2 s adds 1/3 s of real time and 1/6 s of
    // game time.
    const float real = std::clamp(unscaledDelta, 0.f, s_time.maximumDeltaTime);
    s_time.timeScale = s_time.pendingScale;
    s_time.frameCount += 1;
    s_time.unscaledDeltaTime = real;
    s_time.deltaTime = real * s_time.timeScale;
    s_time.unscaledTime += real;
    s_time.time += static_cast<double>(s_time.deltaTime);
}

void Time::SetInFixedStep(bool inside) { s_time.inFixed = inside; }

void Time::Reset() { s_time = TimeState{}; }

}  // namespace Engine
