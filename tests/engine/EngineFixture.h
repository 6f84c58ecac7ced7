#pragma once
// A headless engine for one test: a fresh App (and World) at a fixed 1/60 s step, plus a recording
// component that writes "<label>.<Hook>" lines into a shared log so tests can compare whole orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Time.h"

namespace BonkTest {

/// Ordered record of what happened, joined with spaces; "|" marks the end of a frame.
struct EventLog {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    std::string Joined() const {
        std::string out;
        for (const auto& l : lines) {
            if (!out.empty()) out += ' ';
            out += l;
        }
        return out;
    }
    void Clear() { lines.clear(); }
};

/// Records every lifecycle hook; optional actions run inside named hooks ("Update", "Awake", ...).
class Recorder : public Engine::Component {
public:
    /// Records into `log` as "<label>.<Hook>"; `only` limits which hooks are recorded (empty = all).
    Recorder(EventLog& log, std::string label, std::vector<std::string> onlyHooks = {})
        : only(std::move(onlyHooks)), m_log(log), m_label(std::move(label)) {}
    std::map<std::string, std::function<void(Recorder&)>> actions;
    /// Hooks whose lines are recorded; empty = all.
    std::vector<std::string> only;

    void Awake() override { Hit("Awake"); }
    void OnEnable() override { Hit("OnEnable"); }
    void Start() override { Hit("Start"); }
    void FixedUpdate() override { Hit("FixedUpdate"); }
    void Update() override { Hit("Update"); }
    void LateUpdate() override { Hit("LateUpdate"); }
    void OnDisable() override { Hit("OnDisable"); }
    void OnDestroy() override { Hit("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Hit(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Hit("Quit"); }
    void OnLowMemory() override { Hit("LowMemory"); }

private:
    void Hit(const char* hook) {
        if (only.empty() || std::find(only.begin(), only.end(), hook) != only.end()) m_log.Add(m_label + "." + hook);
        auto it = actions.find(hook);
        if (it != actions.end()) it->second(*this);
    }
    EventLog& m_log;
    std::string m_label;
};

/// A fresh App per test; Frame() runs one 1/60 s frame and marks the boundary in the log.
class EngineTest : public ::testing::Test {
protected:
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            app->Frame(1.f / 60.f);
            log.Add("|");
        }
    }
    /// An active object (under `parent`, or a root) with a Recorder labelled `label`.
    Recorder* Make(const std::string& label, std::vector<std::string> only = {}, Engine::Transform* parent = nullptr) {
        Engine::GameObject* o = Engine::GameObject::Create(label, parent);
        return o->AddComponent<Recorder>(log, label, std::move(only));
    }

    EventLog log;  // declared first: the App's teardown still writes into it
    std::unique_ptr<Engine::App> app = std::make_unique<Engine::App>();
};

}  // namespace BonkTest
