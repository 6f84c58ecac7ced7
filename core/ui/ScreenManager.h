#pragma once
// ScreenManager: the stack of full screens. Every screen is created from its template (by resource path
// each time, or from a given template) as a child of the root canvas.
//
//   ScreenManager::Instance()->SetRootCanvas(canvas);
//   ScreenManager::Instance()->ReplaceScreen("Prefabs/Screens/GameScreen");
//
// Operations:
//  - Push: create the screen; push it unless creation failed; with pushBehind and a previous top screen,
//    the new screen takes the previous top's sibling position (drawn behind it); swap.
//  - Replace: create the screen (on failure nothing changes); pop the previous top (may be none); with
//    pushBehind, take its sibling position; queue the previous top for destruction; push; swap.
//  - Replace at stack level n: create the screen; pop and queue every screen above level n; push; swap.
//    Replace-all is level 0.
//  - Pop: pop the top, queue it for destruction, swap to the new top.
//  - Swap(previous, new): hide the previous screen's object (when there was one), show the new top (a
//    screen uncovered by a pop comes back; a new screen is already shown), then destroy every queued
//    screen's object (Destroy is deferred to the end of the frame) and clear the queue.
// Popping an empty stack and replacing above the stack depth are caller errors: logged, nothing popped.
// Main thread only.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class Canvas;
class CanvasScaler;
struct Template;
}  // namespace Engine

namespace ZDCore {

class Screen;

/// The screen stack (a single-instance scene component). Ownership: owned by its GameObject; the
/// screens are owned by their objects under the root canvas and referred to weakly.
class ScreenManager : public MonoSingleton<ScreenManager> {
public:
    /// Sets the canvas screens are created under (and its scaler, from the same object).
    void SetRootCanvas(Engine::Canvas* canvas);
    /// The root canvas, or nullptr.
    Engine::Canvas* GetCanvas() const;
    /// The scaler's reference resolution in canvas units; the canvas size without a scaler, (0, 0)
    /// without a canvas.
    Engine::Vector2 GetCanvasRefResolution() const;
    /// The canvas rectangle's size in canvas units ((0, 0) without a canvas).
    Engine::Vector2 GetCanvasResolution() const;

    /// Pushes the screen registered at `resourcePath`; answers it, or nullptr when it could not be made.
    Screen* PushScreen(const std::string& resourcePath, bool pushBehind = false);
    /// Pushes a copy of `screenTemplate`.
    Screen* PushScreen(const Engine::Template* screenTemplate, bool pushBehind = false);
    /// Replaces the top screen with the one registered at `resourcePath`; nullptr (nothing changed) when
    /// it could not be made.
    Screen* ReplaceScreen(const std::string& resourcePath, bool pushBehind = false);
    /// Replaces the top screen with a copy of `screenTemplate`.
    Screen* ReplaceScreen(const Engine::Template* screenTemplate, bool pushBehind = false);
    /// Replaces every screen with the one registered at `resourcePath`.
    Screen* ReplaceAllScreens(const std::string& resourcePath);
    /// Replaces every screen with a copy of `screenTemplate`.
    Screen* ReplaceAllScreens(const Engine::Template* screenTemplate);
    /// Keeps the bottom `stackLevel` screens and puts the new one above them.
    Screen* ReplaceScreenAtStackLevel(const std::string& resourcePath, int stackLevel);
    /// Keeps the bottom `stackLevel` screens and puts a copy of `screenTemplate` above them.
    Screen* ReplaceScreenAtStackLevel(const Engine::Template* screenTemplate, int stackLevel);
    /// Pops the top screen (destroyed at the end of the frame) and shows the one below.
    void PopScreen();

    /// The top screen, or nullptr when the stack is empty.
    Screen* GetCurrentScreen() const;
    /// The stack, bottom first.
    std::vector<Screen*> GetScreenStack() const;
    /// Number of screens on the stack.
    int GetScreenStackCount() const;

private:
    Screen* CreateScreen(const Engine::Template* screenTemplate);
    void Prune();
    Screen* PopTop();
    void Swap(Screen* previous, Screen* next);

    Engine::WeakRef<Engine::Canvas> m_canvas;
    Engine::WeakRef<Engine::CanvasScaler> m_canvasScaler;
    std::vector<Engine::WeakRef<Screen>> m_screenStack;
    std::vector<Engine::WeakRef<Screen>> m_screensToDestory;
};

}  // namespace ZDCore
