#pragma once
// The render checks' scene, also drawn by bench/render_bench.cpp: a sky, a floor box below the
// horizon, a red column standing on it, a see-through sphere in front, a sun, and a UI button with a
// text label. Built into the current world; the App must carry the UI systems for the button to show.
#include <string>

#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace BonkTest {

/// Handles to the parts of the scene the checks look at.
struct RenderTestScene {
    static constexpr Engine::Color SKY{0.40f, 0.65f, 0.95f, 1.f};
    static constexpr Engine::Color HORIZON{0.75f, 0.85f, 0.95f, 1.f};
    static constexpr Engine::Color FLOOR{0.30f, 0.60f, 0.25f, 1.f};
    static constexpr Engine::Color COLUMN{0.90f, 0.15f, 0.10f, 1.f};
    static constexpr Engine::Color BUTTON{0.98f, 0.80f, 0.20f, 1.f};
    static constexpr Engine::Color LABEL{0.05f, 0.05f, 0.10f, 1.f};

    Engine::Camera* camera = nullptr;
    Engine::MeshRenderer* floor = nullptr;
    Engine::MeshRenderer* column = nullptr;
    Engine::MeshRenderer* glass = nullptr;
    Engine::Light* sun = nullptr;
    Engine::Image* button = nullptr;
    Engine::Text* label = nullptr;

    /// Builds the scene in the current world.
    static RenderTestScene Build() {
        using namespace Engine;
        RenderTestScene s;
        RenderSettings::Reset();
        RenderSettings::SetSkyColor(SKY);
        RenderSettings::SetHorizonColor(HORIZON);

        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0.f, 4.f, -12.f});
        cam->transform().LookAt({0.f, 2.f, 0.f});
        s.camera = cam->AddComponent<Camera>();

        GameObject* sun = GameObject::Create("Sun");
        sun->transform().SetEulerAngles({50.f, -30.f, 0.f});
        s.sun = sun->AddComponent<Light>(Color{1.f, 0.96f, 0.9f, 1.f}, 1.f);

        GameObject* floor = GameObject::Create("Floor");
        floor->transform().SetPosition({0.f, -0.5f, 0.f});
        floor->transform().SetLocalScale({40.f, 1.f, 60.f});
        s.floor = floor->AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Box), FLOOR);

        GameObject* column = GameObject::Create("Column");
        column->transform().SetPosition({0.f, 2.5f, 0.f});
        column->transform().SetLocalScale({1.5f, 2.5f, 1.5f});
        s.column = column->AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Cylinder), COLUMN);

        GameObject* glass = GameObject::Create("Glass");
        glass->transform().SetPosition({-2.5f, 1.5f, -3.f});
        glass->transform().SetLocalScale({2.f, 2.f, 2.f});
        s.glass = glass->AddComponent<MeshRenderer>(Mesh::Primitive(PrimitiveType::Sphere), Color{0.2f, 0.4f, 1.f, 0.5f});

        GameObject* canvas = GameObject::CreateWith<RectTransform>("Canvas", nullptr);
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        GameObject* button = GameObject::CreateWith<RectTransform>("PlayButton", &canvas->transform());
        auto* rect = static_cast<RectTransform*>(&button->transform());
        rect->SetAnchors({0.5f, 0.25f}, {0.5f, 0.25f});
        rect->SetSizeDelta({420.f, 140.f});
        s.button = button->AddComponent<Image>();
        s.button->SetColor(BUTTON);
        button->AddComponent<Button>();
        GameObject* label = GameObject::CreateWith<RectTransform>("Label", &button->transform());
        static_cast<RectTransform*>(&label->transform())->StretchToParent();
        s.label = label->AddComponent<Text>();
        s.label->SetText("PLAY");
        s.label->SetFontSize(72);
        s.label->SetAlignment(TextAnchor::MiddleCenter);
        s.label->SetColor(LABEL);
        return s;
    }
};

}  // namespace BonkTest
