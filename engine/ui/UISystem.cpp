/*
 * Runs the UI's two frame steps over one shared UIPass, event routing and then layout, and keeps
 * the latest UISystem reachable through a static pointer.
 */
#include "engine/ui/UISystem.h"

#include <memory>

#include "engine/animation/AnimationSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/EventSystem.h"

namespace Engine {
namespace {
UISystem* s_current = nullptr;
}  // namespace

UISystem::UISystem() {
    s_current = this;
    EventSystem::Reset();
}

UISystem::~UISystem() {
    // A newer instance may already have taken over, and destroying the older one must not clear
    // it.
    if (s_current == this) s_current = nullptr;
}

UISystem* UISystem::Current() { return s_current; }

void UISystem::PollInput() { EventSystem::Process(m_pass); }

void UISystem::Layout() { m_pass.Build(); }

UISystems InstallUISystems(App& app) {
    UISystems systems;
    systems.input = static_cast<InputSystem*>(app.AddSystem(std::make_unique<InputSystem>()));
    systems.animation = static_cast<AnimationSystem*>(app.AddSystem(std::make_unique<AnimationSystem>()));
    systems.ui = static_cast<UISystem*>(app.AddSystem(std::make_unique<UISystem>()));
    return systems;
}

}  // namespace Engine
