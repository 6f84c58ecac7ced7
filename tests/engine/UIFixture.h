#pragma once
// A headless app with the input, animation and UI systems, a default 720×1280 screen, and builders for
// canvases, rects and buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenInfo.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UITestDriver.h"

namespace BonkTest {

/// Layout of one rect: anchors, pivot, anchored position, size delta.
struct RectSpec {
    Engine::Vector2 anchorMin{0.5f, 0.5f};
    Engine::Vector2 anchorMax{0.5f, 0.5f};
    Engine::Vector2 pivot{0.5f, 0.5f};
    Engine::Vector2 position;
    Engine::Vector2 sizeDelta{100.f, 100.f};
};

/// Full-parent stretch.
inline RectSpec Stretch() { return {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}}; }
/// A centred rect of the given size at `position` from the centre.
inline RectSpec Centered(Engine::Vector2 size, Engine::Vector2 position = {}) {
    return {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size};
}

class UITest : public ::testing::Test {
protected:
    UITest() {
        Engine::ScreenInfo::Reset();
        systems = Engine::InstallUISystems(*app);
    }
    ~UITest() override {
        app.reset();
        Engine::ScreenInfo::Reset();
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) app->Frame(1.f / 60.f);
    }

    /// A root canvas; with referenceHeight > 0 it gets a scaler fitting that reference (width-matched).
    Engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, int sortingLayer = 0,
                               Engine::Vector2 reference = {720.f, 1280.f}) {
        Engine::GameObject* o = Engine::GameObject::CreateWith<Engine::RectTransform>(name, nullptr);
        auto* canvas = o->AddComponent<Engine::Canvas>();
        canvas->SetSortingOrder(sortingOrder);
        canvas->SetSortingLayerValue(sortingLayer);
        o->AddComponent<Engine::CanvasScaler>()->SetReferenceResolution(reference);
        return canvas;
    }

    /// A UI object laid out by `spec` under `parent`.
    Engine::RectTransform* MakeRect(const std::string& name, Engine::Transform& parent, const RectSpec& spec) {
        Engine::GameObject* o = Engine::GameObject::CreateWith<Engine::RectTransform>(name, &parent);
        auto* rt = static_cast<Engine::RectTransform*>(&o->transform());
        rt->SetAnchors(spec.anchorMin, spec.anchorMax);
        rt->SetPivot(spec.pivot);
        rt->SetAnchoredPosition(spec.position);
        rt->SetSizeDelta(spec.sizeDelta);
        return rt;
    }

    /// An image button under `parent` that counts its clicks into `clicks`.
    Engine::Button* MakeButton(const std::string& name, Engine::Transform& parent, const RectSpec& spec, int& clicks) {
        Engine::RectTransform* rt = MakeRect(name, parent, spec);
        rt->gameObject().AddComponent<Engine::Image>();
        auto* button = rt->gameObject().AddComponent<Engine::Button>();
        button->onClick().AddListener([&clicks] { ++clicks; });
        return button;
    }

    /// Taps the object's centre and runs the two frames of the tap.
    void Tap(const Engine::GameObject& object) {
        ASSERT_TRUE(Engine::UITestDriver::Click(object)) << object.name() << " has no on-screen rect";
        Frame(2);
    }

    std::unique_ptr<Engine::App> app = std::make_unique<Engine::App>();
    Engine::UISystems systems;
};

}  // namespace BonkTest
