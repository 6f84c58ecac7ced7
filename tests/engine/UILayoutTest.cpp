/*
 * Checks how canvas units become screen pixels and in what order graphics are drawn. Most tests
 * place rects by anchors, pivot, position and size on a canvas whose scaler gives 2 pixels per
 * unit, then compare the screen rect with hand-computed numbers. Rects are asked for directly
 * without stepping a frame, while the draw list is read after one. Rects are written as x, y,
 * width, height with the origin at the bottom left and y pointing up. ScreenInfo holds the screen
 * size and safe area as shared state, which the UITest fixture resets before and after a test.
 */
#include <cmath>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/UIFixture.h"

using Engine::Rect;
using Engine::Vector2;

namespace BonkTest {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A rect that cannot
// be resolved is reported by name and the test carries on.
Rect ScreenRectOf(const Engine::RectTransform& rt) {
    Rect r;
    EXPECT_TRUE(rt.GetScreenRect(r)) << rt.name();
    return r;
}

// The logarithms of the two ratios are blended by `match`, then raised back. For 720×1440 the
// ratios are 1 and 1.125, so a match of 0.5 gives about 1.0607; a plain average of 1.0625 would be
// far outside the tolerance. The function is static, so no app is needed.
TEST(UIScalerTest, ScaleFactorBlendsWidthAndHeightLogarithmically) {
    struct Case {
        Vector2 screen, reference;
        float match, expected;
    } cases[] = {
        {{720, 1280}, {720, 1280}, 0.f, 1.f},
        {{1440, 2560}, {720, 1280}, 0.f, 2.f},
        {{1080, 1920}, {720, 1280}, 1.f, 1.5f},
        {{720, 1440}, {720, 1280}, 0.f, 1.f},         // width decides
        {{720, 1440}, {720, 1280}, 1.f, 1.125f},      // height decides
        {{720, 1440}, {720, 1280}, 0.5f, std::sqrt(1.125f)},  // geometric mean, not 1.0625
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Engine::CanvasScaler::ScaleFactorFor(c.screen, c.reference, c.match), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

// The 720×1280 screen with a 360×640 reference: 2 pixels per canvas unit, a 360×640 canvas.
class UILayoutTest : public UITest {
protected:
    // The scaler's default match follows the width: 720 / 360 = 2.
    Engine::Canvas* canvas = MakeCanvas("Canvas", 0, 0, {360.f, 640.f});
};

// For "centre moved" the anchor is (180, 320) in units and the offset moves the pivot to (190,
// 300). Subtracting half the size gives a corner at (140, 275), which doubles to (280, 550). For
// "off-centre pivot" a quarter of the width lies left of the pivot and three quarters of the
// height below it: 180 - 25 = 155 and 320 - 30 = 290, or (310, 580) in pixels.
TEST_F(UILayoutTest, AnchorsAndPivotPlaceRectsUnderTheScaler) {
    struct Case {
        const char* name;
        RectSpec spec;
        Rect expected;  // screen pixels
    } cases[] = {
        {"stretch", Stretch(), {0, 0, 720, 1280}},
        {"centre", Centered({100, 50}), {260, 590, 200, 100}},
        {"centre moved", Centered({100, 50}, {10, -20}), {280, 550, 200, 100}},
        {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {5, -5}, {80, 40}}, {10, 1190, 160, 80}},
        {"bottom-right corner", {{1, 0}, {1, 0}, {1, 0}, {-5, 5}, {80, 40}}, {550, 10, 160, 80}},
        {"top bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100}}, {0, 1080, 720, 200}},
        {"stretch inset by size delta", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}}, {20, 40, 680, 1200}},
        {"off-centre pivot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {100, 40}}, {310, 580, 200, 80}},
    };
    // The rects pile up under one canvas; siblings do not influence each other's layout.
    for (const Case& c : cases) {
        Engine::RectTransform* rt = MakeRect(c.name, canvas->transform(), c.spec);
        EXPECT_EQ(ScreenRectOf(*rt), c.expected) << c.name;
    }
    EXPECT_EQ(canvas->canvasRect(), Rect(0, 0, 360, 640));
}

TEST_F(UILayoutTest, OffsetsInsetAStretchedRectAndKeepTheOtherCorner) {
    Engine::RectTransform* rt = MakeRect("panel", canvas->transform(), Stretch());
    // Moves the lower left corner by 10 and 20 units while the upper right stays at (720, 1280),
    // so the size shrinks by 20 and 40 pixels.
    rt->SetOffsetMin({10, 20});
    EXPECT_EQ(ScreenRectOf(*rt), Rect(20, 40, 700, 1240));
    rt->SetOffsetMax({-10, -20});
    EXPECT_EQ(ScreenRectOf(*rt), Rect(20, 40, 680, 1200));
    EXPECT_EQ(rt->offsetMin(), Vector2(10, 20));
    EXPECT_EQ(rt->offsetMax(), Vector2(-10, -20));
    // The local rect is in canvas units and relative to the pivot: 340×600 around a centred pivot
    // starts at (-170, -300).
    EXPECT_EQ(rt->rect(), Rect(-170, -300, 340, 600));
}

TEST_F(UILayoutTest, ChildrenFollowTheirParentsRectAndScale) {
    // 100×50 units in the centre, scaled ×2 about its pivot: its stretched child covers 200×100 units.
    Engine::RectTransform* panel = MakeRect("panel", canvas->transform(), Centered({100, 50}));
    // The scale multiplies the scaler's factor, so one unit inside the panel covers 2 × 2 = 4
    // pixels, and the panel itself 400×200.
    panel->SetLocalScale({2, 2, 1});
    Engine::RectTransform* fill = MakeRect("fill", *panel, Stretch());
    // Pinned by its own top right corner to the panel's, at (560, 740) in pixels. Its 10 units
    // cover 40 pixels, so it starts at (520, 700).
    Engine::RectTransform* corner = MakeRect("corner", *panel, {{1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10}});
    // A plain Transform under a canvas fills its parent, moved by its local position.
    Engine::GameObject* plain = Engine::GameObject::Create("plain", panel);
    // Five units at 4 pixels each move it 20 pixels right, from 160 to 180.
    plain->transform().SetLocalPosition({5, 0, 0});

    EXPECT_EQ(ScreenRectOf(*panel), Rect(160, 540, 400, 200));
    EXPECT_EQ(ScreenRectOf(*fill), Rect(160, 540, 400, 200));
    EXPECT_EQ(ScreenRectOf(*corner), Rect(520, 700, 40, 40));
    Engine::UIFrame frame;
    // A plain Transform has no GetScreenRect of its own, so its frame is asked for through
    // UILayout.
    ASSERT_TRUE(Engine::UILayout::FrameOf(plain->transform(), frame));
    EXPECT_EQ(frame.ScreenRect(), Rect(180, 540, 400, 200));
}

TEST_F(UILayoutTest, ObjectsOutsideACanvasHaveNoScreenRect) {
    Engine::GameObject* loose = Engine::GameObject::CreateWith<Engine::RectTransform>("loose", nullptr);
    Rect r;
    EXPECT_FALSE(static_cast<Engine::RectTransform&>(loose->transform()).GetScreenRect(r));
    // Without a screen rect there is no centre to aim at, so the driver refuses; Tap relies on
    // this result to fail a test early.
    EXPECT_FALSE(Engine::UITestDriver::Click(*loose));
}

TEST_F(UILayoutTest, SafeAreaDefaultsToTheScreenAndInsetsContentThroughOffsets) {
    EXPECT_EQ(Engine::ScreenInfo::safeArea(), Rect(0, 0, 720, 1280));

    // A notch of 60 px at the top and a 40 px gesture bar at the bottom.
    Engine::ScreenInfo::SetSafeArea({0, 40, 720, 1180});
    const Rect safe = Engine::ScreenInfo::safeArea();
    const float canvasHeight = canvas->canvasRect().height;
    const float screenHeight = static_cast<float>(Engine::ScreenInfo::height());
    Engine::RectTransform* content = MakeRect("content", canvas->transform(), Stretch());
    // Pixels are turned into canvas units through the height ratio: 40 / 1280 × 640 = 20 units at
    // the bottom.
    content->SetOffsetMin({0, safe.y / screenHeight * canvasHeight});
    // The safe area ends at 1220, which leaves 60 pixels or 30 units. The value is negative
    // because the upper corner has to move down to inset the rect.
    content->SetOffsetMax({0, -(screenHeight - safe.yMax()) / screenHeight * canvasHeight});
    EXPECT_EQ(ScreenRectOf(*content), safe);

    // Out-of-screen areas are clipped, and a smaller screen clips the area again.
    Engine::ScreenInfo::SetSafeArea({-10, 40, 800, 2000});
    // The requested area runs from -10 to 790 and from 40 to 2040; cutting it to the screen leaves
    // a height of 1280 - 40 = 1240.
    EXPECT_EQ(Engine::ScreenInfo::safeArea(), Rect(0, 40, 720, 1240));
    Engine::ScreenInfo::SetSize(640, 960);
    // On the smaller screen the area still starts at 40 and now ends at 960, hence 920.
    EXPECT_EQ(Engine::ScreenInfo::safeArea(), Rect(0, 40, 640, 920));
    Engine::ScreenInfo::ClearSafeArea();
    EXPECT_EQ(Engine::ScreenInfo::safeArea(), Rect(0, 0, 640, 960));
}

TEST_F(UILayoutTest, DrawListFollowsSortingAndHierarchyWithResolvedColours) {
    // Created before the Behind canvas but sorted above it, so the expected order cannot come from
    // creation order.
    Engine::Canvas* popupCanvas = MakeCanvas("Popup", 10, 0, {360.f, 640.f});
    Engine::Canvas* behind = MakeCanvas("Behind", -5, 0, {360.f, 640.f});

    auto image = [&](const char* name, Engine::Transform& parent, Engine::Color color) {
        auto* img = MakeRect(name, parent, Centered({10, 10}))->gameObject().AddComponent<Engine::Image>();
        img->SetColor(color);
        return img;
    };
    image("back", behind->transform(), Engine::Color::White());
    Engine::Image* first = image("first", canvas->transform(), {1, 0, 0, 1});
    image("second", canvas->transform(), Engine::Color::White());
    Engine::Image* faded = image("faded", popupCanvas->transform(), {0, 1, 0, 0.8f});
    // The group sits on the image itself and fades both that image and its child label.
    faded->gameObject().AddComponent<Engine::CanvasGroup>()->SetAlpha(0.5f);
    faded->SetType(Engine::ImageType::Filled);
    faded->SetFillAmount(0.25f);
    faded->SetSprite("bar");
    auto* label = MakeRect("label", faded->transform(), Stretch())->gameObject().AddComponent<Engine::Text>();
    label->SetText("Hello");
    label->SetFontSize(30);
    image("hidden", canvas->transform(), Engine::Color::White())->gameObject().SetActive(false);
    image("disabled", canvas->transform(), Engine::Color::White())->SetEnabled(false);
    first->transform().SetAsLastSibling();  // siblings draw in order: "second" now before "first"

    // The draw list is filled while a frame runs, so the changes above become visible in it here.
    Frame();
    const auto& items = systems.ui->drawList();
    std::vector<std::string> order;
    for (const auto& item : items) order.push_back(item.object->name());
    // Canvases come in sorting order -5, 0, 10, and within one a parent precedes its child. The
    // inactive and the disabled image leave no entry, which also fixes the indices used below.
    EXPECT_EQ(order, (std::vector<std::string>{"back", "second", "first", "faded", "label"}));

    const Engine::DrawItem& fadedItem = items[3];
    EXPECT_NEAR(fadedItem.color.a, 0.4f, 1e-6f);  // colour alpha × group alpha
    EXPECT_FLOAT_EQ(fadedItem.fillAmount, 0.25f);
    EXPECT_EQ(fadedItem.sprite, "bar");
    EXPECT_EQ(fadedItem.sortingOrder, 10);
    const Engine::DrawItem& labelItem = items[4];
    EXPECT_EQ(labelItem.kind, Engine::DrawItem::Kind::Text);
    EXPECT_EQ(labelItem.text, "Hello");
    EXPECT_EQ(labelItem.fontSize, 30);
    EXPECT_FLOAT_EQ(labelItem.pixelsPerUnit, 2.f);
    EXPECT_NEAR(labelItem.color.a, 0.5f, 1e-6f);  // the group above fades the child too
    // The label stretches over its parent's 10×10 units, which are 20×20 pixels around the screen
    // centre (360, 640).
    EXPECT_EQ(labelItem.screenRect, Rect(350, 630, 20, 20));
}

}  // namespace
}  // namespace BonkTest
