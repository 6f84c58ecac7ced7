#pragma once
// The UI draw list: what the UI layout slot hands to the renderer each frame. A flat list in draw
// order (back to front), one item per visible graphic, with everything the renderer needs already
// resolved (screen rect, final colour with group alpha and button tint, sprite, fill, text).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Color.h"
#include "engine/ui/Rect.h"

namespace Engine {

class Camera;
class GameObject;

/// How an image is drawn.
enum class ImageType : uint8_t { Simple, Sliced, Tiled, Filled };
/// Which way a Filled image fills.
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial90, Radial180, Radial360 };
/// Placement of text inside its rect.
enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// One thing to draw. Plain data; copied out of the components during the layout slot.
struct DrawItem {
    /// What kind of graphic produced the item.
    enum class Kind : uint8_t { Image, Text };
    Kind kind = Kind::Image;              ///< Image or text.
    Rect screenRect;                      ///< Where, in screen pixels (bottom-left origin).
    Color color;                          ///< Final colour: graphic colour × selectable tint, alpha × groups.
    std::string sprite;                   ///< Image: sprite name (empty = plain colour quad).
    ImageType imageType = ImageType::Simple;     ///< Image: draw mode.
    FillMethod fillMethod = FillMethod::Horizontal;  ///< Image: fill direction (Filled only).
    int fillOrigin = 0;                   ///< Image: edge or corner the fill starts from (Filled only).
    bool fillClockwise = true;            ///< Image: radial fill direction.
    float fillAmount = 1.f;               ///< Image: visible fraction in [0, 1] (Filled only).
    std::string text;                     ///< Text: the string (UTF-8).
    std::string font;                     ///< Text: font name (empty = default font).
    int fontSize = 0;                     ///< Text: size in canvas units.
    float pixelsPerUnit = 1.f;            ///< The canvas scale factor (font size × this = pixels).
    TextAnchor alignment = TextAnchor::UpperLeft;  ///< Text: placement in the rect.
    int sortingLayerValue = 0;            ///< Sorting group's layer value.
    int sortingOrder = 0;                 ///< Sorting group's order.
    Camera* camera = nullptr;             ///< Camera of a ScreenSpaceCamera canvas, else null.
    uint64_t objectId = 0;                ///< instanceId of the object holding the graphic.
    const GameObject* object = nullptr;   ///< That object; valid only within the frame the list was built.
};

}  // namespace Engine
