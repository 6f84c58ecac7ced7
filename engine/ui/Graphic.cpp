/*
 * Finds a graphic's layout transform by a cast made afresh at each call.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

}  // namespace Engine
