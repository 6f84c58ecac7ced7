#pragma once
// Sprites: the images UI Image components name. A name resolves to an image registered in memory (the
// game's procedural sprites, downloaded web images), else to the file "<assets>/Sprites/<name>.png".
// Unknown names draw as a plain quad of the image's colour (one warning per name).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/render/PixelImage.h"

namespace Engine {

class Texture;

/// Process-wide sprite table. Static; main thread only.
/// Ownership: owns the registered and loaded images for the life of the process (or until Unregister).
class Sprites {
public:
    /// Registers (or replaces) the image drawn for `name`.
    static void Register(const std::string& name, PixelImage image);
    /// Registers (or replaces) an image for `name` that `draw` makes the first time Find asks for it, once
    /// (pictures drawn in code: a run that never draws one never pays for drawing it). Revision changes
    /// here, not when it is drawn.
    static void Register(const std::string& name, std::function<PixelImage()> draw);
    /// Registers (or replaces) a decoded picture (a web image) under `name`; the pixels are copied.
    static void Register(const std::string& name, const Texture& texture);
    /// Forgets a registered or loaded image.
    static void Unregister(const std::string& name);
    /// The image for `name`, loading the asset file on first use; nullptr when there is none. Names with
    /// ".." segments, absolute paths or characters outside [A-Za-z0-9 _./-] never reach the file system.
    static const PixelImage* Find(const std::string& name);
    /// Counter bumped by every Register/Unregister of `name` (GPU copies compare it).
    static uint64_t Revision(const std::string& name);
    /// True when `name` may be looked up as an asset file (see Find).
    static bool IsSafeName(const std::string& name);
    /// Forgets every image (tests).
    static void Clear();
};

}  // namespace Engine
