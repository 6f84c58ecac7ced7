/*
 * Keeps a stack of weakly referenced screens, of which the top one is meant to be visible. The
 * push and replace calls create the new screen before they touch the stack, so a failed creation
 * leaves the current screens in place. Screens taken off by a replace or pop go into a destroy
 * queue. Each successful operation ends in Swap, which changes visibility and empties that queue.
 */
#include "core/ui/ScreenManager.h"

#include <algorithm>

#include "core/Debugger.h"
#include "core/ui/Screen.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"

namespace ZDCore {

// Affects screens created from now on; those already on the stack keep their parent.
void ScreenManager::SetRootCanvas(Engine::Canvas* canvas) {
    m_canvas = canvas;
    m_canvasScaler = canvas ? canvas->GetComponent<Engine::CanvasScaler>() : nullptr;
}

Engine::Canvas* ScreenManager::GetCanvas() const { return m_canvas.Get(); }

Engine::Vector2 ScreenManager::GetCanvasRefResolution() const {
    if (const Engine::CanvasScaler* scaler = m_canvasScaler.Get()) return scaler->referenceResolution();
    return GetCanvasResolution();
}

Engine::Vector2 ScreenManager::GetCanvasResolution() const {
    const Engine::Canvas* canvas = m_canvas.Get();
    return canvas ? canvas->canvasRect().size() : Engine::Vector2{};
}

Screen* ScreenManager::CreateScreen(const Engine::Template* screenTemplate) {
    if (screenTemplate == nullptr) return nullptr;
    Engine::Canvas* canvas = m_canvas.Get();
    if (canvas == nullptr)
        Debugger::Warning("ScreenManager: no root canvas set (SetRootCanvas); \"" + screenTemplate->path +
                              "\" is created at the scene root",
                          Subsystem::UI);
    // Without a canvas the parent is null and creation still goes ahead, with just the warning
    // above.
    Engine::GameObject* object = Engine::Instantiate(screenTemplate, canvas ? &canvas->transform() : nullptr);
    if (object == nullptr) return nullptr;
    Screen* screen = object->GetComponent<Screen>();
    if (screen == nullptr) {
        Debugger::Error(
            "ScreenManager: the template \"" + screenTemplate->path + "\" has no Screen component at its root; add one",
            Subsystem::UI);
        // The half-made object must go, since callers see only nullptr and could not clean it up.
        Engine::Destroy(object);
    }
    return screen;
}

void ScreenManager::Prune() {
    // A screen destroyed by someone else leaves the stack rather than answering as a dead top.
    std::erase_if(m_screenStack, [](const Engine::WeakRef<Screen>& s) { return !s.IsUsable(); });
}

// Removes the entry without destroying the screen; the caller decides whether to queue it. After
// Prune the last entry is a usable screen, so callers prune first.
Screen* ScreenManager::PopTop() {
    if (m_screenStack.empty()) return nullptr;
    Screen* top = m_screenStack.back().Get();
    m_screenStack.pop_back();
    return top;
}

Screen* ScreenManager::PushScreen(const std::string& resourcePath, bool pushBehind) {
    // A path that loads nothing passes a null template on, which ends as nullptr with the stack
    // unchanged.
    return PushScreen(Engine::Resources::Load(resourcePath), pushBehind);
}

Screen* ScreenManager::PushScreen(const Engine::Template* screenTemplate, bool pushBehind) {
    Prune();
    // Read before the new screen goes on the stack; afterwards this call would return the new one.
    Screen* previous = GetCurrentScreen();
    Screen* screen = CreateScreen(screenTemplate);
    if (screen == nullptr) return nullptr;
    m_screenStack.emplace_back(screen);
    if (pushBehind && previous != nullptr) screen->transform().SetSiblingIndex(previous->transform().GetSiblingIndex());
    // The previous screen is hidden but not queued, so it stays on the stack and a later pop can
    // show it again.
    Swap(previous, screen);
    return screen;
}

Screen* ScreenManager::ReplaceScreen(const std::string& resourcePath, bool pushBehind) {
    return ReplaceScreen(Engine::Resources::Load(resourcePath), pushBehind);
}

Screen* ScreenManager::ReplaceScreen(const Engine::Template* screenTemplate, bool pushBehind) {
    Prune();
    Screen* screen = CreateScreen(screenTemplate);
    if (screen == nullptr) return nullptr;
    Screen* previous = PopTop();
    if (previous != nullptr) {
        // The old screen has left the stack but its object still exists until Swap, so its sibling
        // position can still be read.
        if (pushBehind) screen->transform().SetSiblingIndex(previous->transform().GetSiblingIndex());
        m_screensToDestory.emplace_back(previous);
    }
    m_screenStack.emplace_back(screen);
    Swap(previous, screen);
    return screen;
}

Screen* ScreenManager::ReplaceAllScreens(const std::string& resourcePath) {
    return ReplaceScreenAtStackLevel(resourcePath, 0);
}

Screen* ScreenManager::ReplaceAllScreens(const Engine::Template* screenTemplate) {
    return ReplaceScreenAtStackLevel(screenTemplate, 0);
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(const std::string& resourcePath, int stackLevel) {
    return ReplaceScreenAtStackLevel(Engine::Resources::Load(resourcePath), stackLevel);
}

Screen* ScreenManager::ReplaceScreenAtStackLevel(const Engine::Template* screenTemplate, int stackLevel) {
    Prune();
    const int depth = GetScreenStackCount();
    Debugger::Assert(stackLevel >= 0 && stackLevel <= depth,
                     "ScreenManager::ReplaceScreenAtStackLevel: level " + std::to_string(stackLevel) +
                         " is outside the stack (depth " + std::to_string(depth) + "); use PushScreen to go deeper",
                     Subsystem::UI);
    // A level above the depth is cut to the depth: with 2 screens, level 5 becomes 2, nothing is
    // popped and the call acts as a push.
    stackLevel = std::clamp(stackLevel, 0, depth);
    Screen* screen = CreateScreen(screenTemplate);
    if (screen == nullptr) return nullptr;
    // Remembers the visible top before the loop removes it, so that Swap can hide it. With 3
    // screens and level 1, the loop queues two, one stays, and the new screen makes the depth 2.
    Screen* previous = GetCurrentScreen();
    while (GetScreenStackCount() > stackLevel) m_screensToDestory.emplace_back(PopTop());
    m_screenStack.emplace_back(screen);
    Swap(previous, screen);
    return screen;
}

void ScreenManager::PopScreen() {
    Prune();
    if (m_screenStack.empty()) {
        Debugger::Assert(false, "ScreenManager::PopScreen: the screen stack is empty; nothing to pop", Subsystem::UI);
        return;
    }
    Screen* previous = PopTop();
    m_screensToDestory.emplace_back(previous);
    // Popping the last screen makes the next one null, and Swap then only hides and destroys.
    Swap(previous, GetCurrentScreen());
}

void ScreenManager::Swap(Screen* previous, Screen* next) {
    // Hidden explicitly because destruction waits until the end of the frame; otherwise a removed
    // screen would remain visible beside the new one.
    if (previous != nullptr) previous->gameObject().SetActive(false);
    if (next != nullptr && !next->gameObject().activeSelf()) next->gameObject().SetActive(true);
    for (const Engine::WeakRef<Screen>& queued : m_screensToDestory)
        if (Screen* screen = queued.Get()) Engine::Destroy(&screen->gameObject());
    m_screensToDestory.clear();
}

Screen* ScreenManager::GetCurrentScreen() const {
    // Skips dead entries from the top down, because a const method cannot prune them.
    for (auto it = m_screenStack.rbegin(); it != m_screenStack.rend(); ++it)
        if (it->IsUsable()) return it->Get();
    return nullptr;
}

std::vector<Screen*> ScreenManager::GetScreenStack() const {
    std::vector<Screen*> out;
    for (const Engine::WeakRef<Screen>& s : m_screenStack)
        if (s.IsUsable()) out.push_back(s.Get());
    return out;
}

int ScreenManager::GetScreenStackCount() const {
    // Counts usable screens only, so the result can be smaller than the vector until the next
    // Prune.
    return static_cast<int>(std::count_if(m_screenStack.begin(), m_screenStack.end(),
                                          [](const Engine::WeakRef<Screen>& s) { return s.IsUsable(); }));
}

}  // namespace ZDCore
