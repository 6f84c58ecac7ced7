#pragma once
// ScriptedTaps: taps named controls one after another through the event system's hit testing, each as
// soon as it can be tapped (a control under a popup or a blocker waits, as a finger would). Used by
// `bonkaroo --tap NAMES` for scripted screenshots and restarts. Main thread.
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

/// First active object called `name` in `root`'s subtree (depth first), or nullptr. Also the bot's lookup.
Engine::GameObject* FindActiveByName(Engine::GameObject& root, const std::string& name);

/// The tap script. Ownership: a value; finds its controls afresh each frame.
class ScriptedTaps {
public:
    /// The names to tap, in order.
    explicit ScriptedTaps(std::vector<std::string> names) : m_names(std::move(names)) {}
    /// After a frame: taps the next control when it is there and tappable.
    void AfterFrame();
    /// True once every control was tapped.
    bool Done() const { return m_next >= m_names.size(); }

private:
    std::vector<std::string> m_names;
    size_t m_next = 0;
    int m_waitFrames = 0;
};
