#pragma once
// The start-up table: every step Bootstrap runs, each with its name (as logged, "start-up: <name>"), its
// place in the order, and the step object that creates and then owns its service.
//
// Each service wires itself. A service's folder holds its class, its access object's definitions and its
// start-up step (a StartUpStep subclass), and adds the step to the table from its own folder; core/ keeps the
// table, the places, Bootstrap, the Umbrella and the access interfaces, and includes no service header. The
// step installs every hook that its own or another service's header says "the <service> installs". The
// table is filled by one explicit list, AddKitStartUpSteps (kit/KitStartUp.cpp, outside core/): because
// Bootstrap calls that list and the list calls every folder's Add function, no step can be lost to the
// linker's dropping of unreferenced objects from the static kit library; a folder that forgets its line
// is simply not started (the binary's "start-up:" log lines and BootstrapTest show it at once).
//
// Adding a service:
//   1. In its folder, a step:  class AdsStartUp final : public ZDCore::StartUpStep { ... Run(Bootstrap&) ... }
//      Run creates the service (owned by the step), reads its scene hook from Bootstrap::GetConfiguration(),
//      installs its hooks and fills its Umbrella slot. Pause/quit handling, if any, in OnApplicationPause /
//      OnApplicationQuit.
//   2. In its folder, its Add function:  void ZDAds::AddStartUpSteps(ZDCore::StartUpTable& table) {
//          table.Add({"Ads", ZDCore::StartUpPlace::ADS, ZDCore::PausePlace::ADS,
//                     [] { return std::make_unique<AdsStartUp>(); }}); }
//   3. One line in kit/KitStartUp.cpp calling it (and its header's include there).
//   4. The access object's definitions (core/access/AdsAccess.h declares it) move into the folder.
// The places below are the documented order; a new service takes the place reserved for it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZDCore {

class Bootstrap;

/// The documented start-up order (lower runs first). Each step may use the services of the steps before it.
namespace StartUpPlace {
inline constexpr int SAVE_DATA_MANAGER = 100;
inline constexpr int USE_STATS_MANAGER = 200;
inline constexpr int APP_DELEGATE_LOUDSPEAKER = 300;
inline constexpr int DEVICE_SETTINGS_MANAGER = 400;
inline constexpr int LOCAL_PUSH_NOTIFICATION = 500;
inline constexpr int CORE_UI = 600;
inline constexpr int NETWORK_SETTINGS_MANAGER = 700;
inline constexpr int CORE_UMBRELLA = 800;
inline constexpr int SERVER = 900;
inline constexpr int LOCALISATION = 1000;
inline constexpr int GAME_SETTINGS = 1100;
inline constexpr int ANALYTICS = 1200;
inline constexpr int ADS = 1300;
inline constexpr int GDPR = 1400;
inline constexpr int CROSS_PROMOTION = 1500;
inline constexpr int MARKET = 1600;
inline constexpr int RATING = 1700;
inline constexpr int AUDIO = 1800;
inline constexpr int HAPTICS = 1900;
/// The cross-links between services (each service exists by then).
inline constexpr int CROSS_LINKS = 2000;
/// The game's objects switched on: always last.
inline constexpr int SCENE_EXECUTION_ORDER = 100000;
}  // namespace StartUpPlace

/// The order in which the steps see pause, resume and quit (lower first), between the high- and the
/// low-priority pause events: use statistics, save store (flushes when pausing), ads, GDPR, analytics
/// (flushes when pausing), backend client, local notifications.
namespace PausePlace {
inline constexpr int NONE = 0;  ///< the step does nothing on pause or quit
inline constexpr int USE_STATS_MANAGER = 100;
inline constexpr int SAVE_DATA_MANAGER = 200;
inline constexpr int ADS = 300;
inline constexpr int GDPR = 400;
inline constexpr int ANALYTICS = 500;
inline constexpr int SERVER = 600;
inline constexpr int LOCAL_PUSH_NOTIFICATION = 700;
}  // namespace PausePlace

/// One start-up step: created by Bootstrap when the sequence reaches it, run once, then kept by that
/// Bootstrap for the life of the process. Ownership: owns the service(s) it creates. Main thread only.
class StartUpStep {
public:
    virtual ~StartUpStep() = default;
    /// Creates the service, installs its hooks and fills its Umbrella slot. An exception is caught, logged
    /// by Bootstrap, and the sequence goes on (the later services find this one absent).
    virtual void Run(Bootstrap& bootstrap) = 0;
    /// Pause (true) or resume (false), in PausePlace order.
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    /// Quit, in PausePlace order.
    virtual void OnApplicationQuit() {}
};

/// One entry of the table.
struct StartUpEntry {
    std::string name;                                    ///< as logged: "start-up: <name>"
    int place = 0;                                       ///< StartUpPlace
    int pausePlace = PausePlace::NONE;                   ///< PausePlace
    std::function<std::unique_ptr<StartUpStep>()> create;  ///< a fresh step for each Bootstrap
};

/// The ordered table of start-up steps.
class StartUpTable {
public:
    /// Adds `entry`. A name or place used twice, or an entry without a factory, is a programmer error: it
    /// asserts with the clashing names and the entry is not added.
    void Add(StartUpEntry entry);
    /// The entries ordered by place.
    const std::vector<StartUpEntry>& Entries() const { return m_entries; }
    /// The entry called `name`, or nullptr.
    const StartUpEntry* Find(const std::string& name) const;

    /// The kit's table: core's own steps and every service folder's (AddKitStartUpSteps), built once.
    static const StartUpTable& Kit();

private:
    std::vector<StartUpEntry> m_entries;
};

/// Adds core's own steps (save store ... Umbrella core slot, and the scene execution order). Bootstrap.cpp.
void AddCoreStartUpSteps(StartUpTable& table);
/// Adds every service folder's steps: the kit's one explicit list, outside core/ (kit/KitStartUp.cpp).
void AddKitStartUpSteps(StartUpTable& table);

}  // namespace ZDCore
