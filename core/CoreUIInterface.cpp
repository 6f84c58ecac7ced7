/*
 * Turns the stored resource paths into popup templates at each request, so a path changed by a
 * setter counts from the next one. The canvas is held by a weak reference.
 */
#include "core/CoreUIInterface.h"

#include "core/ui/DefaultPopUps.h"
#include "engine/Resources.h"
#include "engine/ui/Canvas.h"

namespace ZDCore {

namespace {
// An empty path answers before anything is registered or loaded, and CoreUI then treats that popup
// as not configured.
const Engine::Template* LoadIfSet(const std::string& path) {
    if (path.empty()) return nullptr;
    DefaultPopUps::RegisterMissing();  // the defaults exist whenever a default path is asked for
    return Engine::Resources::Load(path);
}
}  // namespace

CoreUIInterface::CoreUIInterface()
    : m_infoPopUpPath(DefaultPopUps::INFO_PATH), m_forceConnectionPopUpPath(DefaultPopUps::FORCE_CONNECTION_PATH) {}

void CoreUIInterface::Awake() { DefaultPopUps::RegisterMissing(); }

const Engine::Template* CoreUIInterface::GetInfoPopUp() const { return LoadIfSet(m_infoPopUpPath); }

const Engine::Template* CoreUIInterface::GetForceConnectionPopUp() const {
    return LoadIfSet(m_forceConnectionPopUpPath);
}

Engine::Canvas* CoreUIInterface::GetCanvas() const { return m_canvas.Get(); }

void CoreUIInterface::SetCanvas(Engine::Canvas* canvas) { m_canvas = canvas; }

}  // namespace ZDCore
