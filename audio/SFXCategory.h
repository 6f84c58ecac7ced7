#pragma once
// SFXCategory: which sounds of the sound list an object makes when hit and when smashed.
namespace ZDAudio {

/// Sound category of a smashable. Values are fixed.
enum class SFXCategory : int {
    GENERIC = 0,
    WOOD = 1,
    METAL = 2,
    WATER = 3,
    STONE = 4,
    GLASS = 5,
    ITEM_SPECIFIC = 6,  ///< the object's own clip lists
    NONE = 7,           ///< silent
};

}  // namespace ZDAudio
