#include "game/screens/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "engine/render/Sprites.h"

namespace GameScreens::Icons {

namespace {

// Shapes are signed distances in the icon's own unit square (x right, y up, 0..1 on the shorter side); a
// pixel's coverage is its distance blurred over one pixel, so edges are smooth at any tint.
struct P {
    float x, y;
};

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float Circle(P p, P c, float r) { return Length(p.x - c.x, p.y - c.y) - r; }

float RoundBox(P p, P c, float halfW, float halfH, float r) {
    const float qx = std::fabs(p.x - c.x) - halfW + r, qy = std::fabs(p.y - c.y) - halfH + r;
    return Length(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

float Capsule(P p, P a, P b, float r) {
    const float px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    const float h = std::clamp((px * bx + py * by) / (bx * bx + by * by), 0.f, 1.f);
    return Length(px - bx * h, py - by * h) - r;
}

/// A convex polygon given counter-clockwise: the largest distance outside any edge (exact enough for edges).
float Convex(P p, std::initializer_list<P> corners) {
    float d = -1e9f;
    const P* v = corners.begin();
    const size_t n = corners.size();
    for (size_t i = 0; i < n; ++i) {
        const P a = v[i], b = v[(i + 1) % n];
        const float ex = b.x - a.x, ey = b.y - a.y, len = Length(ex, ey);
        d = std::max(d, ((p.x - a.x) * ey - (p.y - a.y) * ex) / len);
    }
    return d;
}

/// A picture of `width` × `height` pixels: `fill` gives the white shape's distance, `outline` (optional) the
/// black one under it; unit = the shorter side.
Engine::PixelImage Paint(int width, int height, const std::function<float(P)>& fill,
                         const std::function<float(P)>& outline = {}, float shade = 1.f) {
    Engine::PixelImage image = Engine::PixelImage::Filled(width, height, {0.f, 0.f, 0.f, 0.f});
    const float unit = static_cast<float>(std::min(width, height));
    const float pixel = 1.f / unit;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const P p{(static_cast<float>(x) + 0.5f) / unit, (static_cast<float>(height - 1 - y) + 0.5f) / unit};
            const float a = std::clamp(0.5f - fill(p) / pixel, 0.f, 1.f);
            const float b = outline ? std::clamp(0.5f - outline(p) / pixel, 0.f, 1.f) : 0.f;
            const float alpha = a + b * (1.f - a);
            const float value = alpha > 0.f ? shade * a / alpha : 0.f;  // white over black
            uint8_t* px = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
            px[0] = px[1] = px[2] = static_cast<uint8_t>(std::lround(255.f * value));
            px[3] = static_cast<uint8_t>(std::lround(255.f * alpha));
        }
    }
    return image;
}

float ArrowShape(P p) {
    const float shaft = RoundBox(p, {0.5f, 0.7f}, 0.14f, 0.22f, 0.04f);
    const float head = Convex(p, {{0.5f, 0.08f}, {0.9f, 0.5f}, {0.1f, 0.5f}});
    return std::min(shaft, head);
}

/// The hand pointing straight up; drawn turned by `turn` radians clockwise about the icon's centre.
float HandShape(P p, float turn) {
    const float c = std::cos(turn), s = std::sin(turn);
    const P q{0.5f + (p.x - 0.5f) * c - (p.y - 0.5f) * s, 0.5f + (p.x - 0.5f) * s + (p.y - 0.5f) * c};
    const float palm = RoundBox(q, {0.52f, 0.32f}, 0.2f, 0.17f, 0.08f);
    const float finger = Capsule(q, {0.42f, 0.38f}, {0.42f, 0.86f}, 0.07f);
    const float thumb = Capsule(q, {0.34f, 0.3f}, {0.2f, 0.46f}, 0.065f);
    float folded = 1e9f;
    for (int i = 0; i < 3; ++i) {
        const float x = 0.53f + 0.1f * static_cast<float>(i);
        folded = std::min(folded, Capsule(q, {x, 0.36f}, {x, 0.47f}, 0.055f));
    }
    return std::min({palm, finger, thumb, folded});
}

float PlayShape(P p) {
    const float badge = RoundBox(p, {0.5f, 0.5f}, 0.46f, 0.34f, 0.1f);
    const float triangle = Convex(p, {{0.4f, 0.32f}, {0.68f, 0.5f}, {0.4f, 0.68f}});
    return std::max(badge, -triangle);
}

float BurstShape(P p) {
    // Eight points: the radius swings between an inner and an outer ring with the angle.
    const float dx = p.x - 0.5f, dy = p.y - 0.5f;
    const float angle = std::atan2(dy, dx);
    const float wave = 0.5f + 0.5f * std::cos(8.f * angle);
    const float radius = 0.2f + 0.26f * std::pow(wave, 1.5f);
    return (Length(dx, dy) - radius) * 0.6f;
}

}  // namespace

Engine::PixelImage Draw(const char* name) {
    const auto grow = [](const std::function<float(P)>& shape, float by) { return [shape, by](P p) { return shape(p) - by; }; };
    if (std::strcmp(name, ARROW) == 0) return Paint(64, 64, ArrowShape, grow(ArrowShape, 0.05f));
    if (std::strcmp(name, HAND) == 0) {
        const float turn = -0.8f;  // the finger points at the button above and to the right
        const auto hand = [turn](P p) { return HandShape(p, turn); };
        return Paint(96, 96, hand, grow(hand, 0.04f));
    }
    if (std::strcmp(name, PLAY) == 0) return Paint(48, 48, PlayShape);
    if (std::strcmp(name, DISC) == 0) {
        // A white face inside a rim at 70 %: the tint gives a button with a darker edge.
        const auto face = [](P p) { return Circle(p, {0.5f, 0.5f}, 0.43f); };
        const auto rim = [](P p) { return Circle(p, {0.5f, 0.5f}, 0.49f); };
        Engine::PixelImage outer = Paint(128, 128, rim, {}, 0.7f);
        const Engine::PixelImage inner = Paint(128, 128, face);
        for (size_t i = 0; i < outer.pixels.size(); i += 4) {
            const float a = inner.pixels[i + 3] / 255.f;
            outer.pixels[i] = outer.pixels[i + 1] = outer.pixels[i + 2] =
                static_cast<uint8_t>(std::lround(outer.pixels[i] * (1.f - a) + 255.f * a));
        }
        return outer;
    }
    if (std::strcmp(name, BURST) == 0) return Paint(96, 96, BurstShape, grow(BurstShape, 0.03f));
    if (std::strcmp(name, BANNER) == 0) {
        // 52:7, rounded at both ends; the unit is the height.
        return Paint(416, 56, [](P p) { return RoundBox(p, {52.f / 14.f, 0.5f}, 52.f / 14.f - 0.04f, 0.46f, 0.46f); });
    }
    return {};
}

void Register() {
    for (const char* name : {ARROW, HAND, PLAY, DISC, BURST, BANNER})
        Engine::Sprites::Register(name, [name] { return Draw(name); });
}

}  // namespace GameScreens::Icons
