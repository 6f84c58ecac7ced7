/*
 * Works through a list of names, at most one click attempt per frame. AfterFrame searches the root
 * objects depth first for the current name, and moves to the next name only after a click
 * succeeds, then lets some frames pass.
 */
#include "game/ScriptedTaps.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/UITestDriver.h"

namespace {

constexpr int FRAMES_AFTER_TAP = 10;  // the press, the release, and what the tap opens settling

}  // namespace

Engine::GameObject* FindActiveByName(Engine::GameObject& root, const std::string& name) {
    // An inactive object hides its whole subtree from the search.
    if (!root.activeInHierarchy() || root.IsPendingDestroy()) return nullptr;
    if (root.name() == name) return &root;
    for (Engine::Transform* child : root.transform().children()) {
        if (Engine::GameObject* found = FindActiveByName(child->gameObject(), name)) return found;
    }
    return nullptr;
}

void ScriptedTaps::AfterFrame() {
    if (Done()) return;
    if (m_waitFrames > 0) {
        --m_waitFrames;
        return;
    }
    Engine::World* world = Engine::World::Current();
    if (world == nullptr) return;
    for (Engine::GameObject* root : world->rootObjects()) {
        Engine::GameObject* control = FindActiveByName(*root, m_names[m_next]);
        if (control == nullptr || !Engine::UITestDriver::IsClickable(*control)) continue;
        if (Engine::UITestDriver::Click(*control)) {
            ++m_next;
            m_waitFrames = FRAMES_AFTER_TAP;
        }
        // A failed click also ends the frame's work; m_next is unchanged, so the same name is
        // tried next frame.
        return;
    }
}
