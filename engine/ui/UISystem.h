#pragma once
// The UI's frame system: routes pointer events in the input slot and lays out the UI in the layout
// slot, producing the draw list the renderer consumes in the render slot.
#include <vector>

#include "engine/App.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UILayout.h"

namespace Engine {

class AnimationSystem;
class InputSystem;

/// Frame system for the UI. Add it after the InputSystem (the event system reads this frame's pointer
/// events). At most one is current at a time (the last constructed).
/// Ownership: owns its layout pass and draw list.
class UISystem : public FrameSystem {
public:
    /// Becomes the current UI system; forgets any earlier selection and press.
    UISystem();
    /// Stops being current.
    ~UISystem() override;
    /// The current UI system, or nullptr.
    static UISystem* Current();

    /// Slot 1 (after input): pointer down/up → press, selection, click (EventSystem.h).
    void PollInput() override;
    /// Slot 8: lays out every canvas and rebuilds the draw list.
    void Layout() override;

    /// This frame's draw list, back to front (valid from the layout slot until the next rebuild).
    const std::vector<DrawItem>& drawList() const { return m_pass.drawList(); }
    /// The layout pass (hit-test helpers reuse it).
    UIPass& pass() { return m_pass; }

private:
    UIPass m_pass;
};

/// The three interactive systems, as installed by InstallUISystems.
struct UISystems {
    InputSystem* input = nullptr;          ///< Slot 1: pointer events.
    AnimationSystem* animation = nullptr;  ///< Slot 7: animators.
    UISystem* ui = nullptr;                ///< Slots 1 and 8: event routing, layout, draw list.
};

/// Adds an InputSystem, an AnimationSystem and a UISystem to `app` (owned by it), in the order the frame
/// needs them. Answers the systems.
UISystems InstallUISystems(App& app);

}  // namespace Engine
