#pragma once
// Autoplay: the headless bot that plays the game through its real UI, as a player would.
//
// It finds buttons by object name and taps them through the event system's hit testing (UITestDriver), so a
// blocker, a popup on top or a greyed-out control stops it exactly as it would stop a finger. On the start
// screen it buys the cheapest affordable upgrade (one per visit), presses the finisher while its tutorial
// blocks the screen, and drops; on a reward popup it takes the video offer when adverts exist and collects
// otherwise; any other popup is closed. Adverts are treated like a player would: an interstitial is closed
// once its countdown lets it, a rewarded video is watched to the end of its progress bar and then closed.
// The summary counts the interstitials and reward videos seen (closed, and finished with the reward, as the
// ads service reports them) beside what the ad network showed. The wall clock follows the simulated time (60 frames per second),
// so cooldowns and time stamps are the same on every run.
//
// Output: one line per drop, then a summary table. Every line that depends on the machine's speed starts
// with "wall", so a determinism check can drop those lines and compare the rest:
//   drop 1: object=crate intro=board damage=12 health=88/100 destroyed=no index=0->0 earned=$12 money=$12 levels=H1/P1/O1
//   ...
//   summary
//     drops               30
//     objects destroyed   4
//     ...                 (money, upgrade levels, interstitials and reward videos seen, the ad network's shows,
//                          frames, simulated time)
//   wall time             0.410 s
//   wall speed            371 simulated seconds per wall second
// With a drop log (--drop-log FILE) every drop also gives one JSON object on its own line there, for tools
// (scripts/balance_report.py):
//   {"drop":1,"object":"crate","index":0,"destroyed":false,"damage":12,"health":28,"maxHealth":40,
//    "earned":12,"money":12,"height":1,"power":1,"offline":1,"upgradesBought":0,"simulatedSeconds":9.82,
//    "interstitialsSeen":0,"rewardVideosSeen":0,"rewardOffers":0}
// ("index" is the object index at the hit; the last four are counts since the start of the run).
// Main thread.
#include <cstdint>
#include <cstdio>
#include <functional>

namespace Engine {
class App;
}

/// The autoplay bot (static entry point; the bot's state lives for the run).
class Autoplay {
public:
    /// Exit code when a drop did not finish within the frame budget (the loop is stuck).
    static constexpr int EXIT_STUCK = 3;
    /// Frames a single drop may take before the run counts as stuck (10 minutes of game at 60 fps).
    static constexpr int FRAMES_PER_DROP_LIMIT = 60 * 60 * 10;

    /// Plays `drops` drops in `app` (its main scene already loaded), writing to `out`. Answers the exit
    /// code: 0 when every drop finished, EXIT_STUCK when the loop stopped making progress, 0 as well when a
    /// quit was requested (the summary covers the drops played).
    /// `afterFrame` (optional) runs after every frame, before the bot looks at the screen (benchmarks
    /// sample per-frame costs there).
    static int Run(Engine::App& app, int drops, std::FILE* out = stdout, const std::function<void()>& afterFrame = {});
    /// Where the next Run writes its JSON lines (null: none). The caller owns the file.
    static void SetDropLog(std::FILE* log);
};
