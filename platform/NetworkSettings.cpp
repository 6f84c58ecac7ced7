/*
 * Keeps one process-wide flag in an atomic, so reads and writes from different threads do not
 * race.
 */
#include "platform/NetworkSettings.h"

#include <atomic>

namespace Platform {
namespace {
std::atomic<bool> s_airplaneMode{false};
}

bool NetworkSettings::IsAirplaneModeOn() { return s_airplaneMode.load(); }
void NetworkSettings::SetAirplaneModeOn(bool on) { s_airplaneMode.store(on); }

}  // namespace Platform
