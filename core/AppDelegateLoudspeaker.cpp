/*
 * Forwards the engine's low-memory callback as a kit event once ready.
 */
#include "core/AppDelegateLoudspeaker.h"

namespace ZDCore {

void AppDelegateLoudspeaker::OnLowMemory() {
    if (m_ready) ReceivedMemoryWarning.Raise();
}

}  // namespace ZDCore
