/*
 * Maps names to images in one process-wide table, filled by registration or, on the first Find of
 * an unknown name, from a PNG under the assets folder. Drawing functions run only when their
 * sprite is first looked up. Revisions come from one rising counter, so a holder of a copy can see
 * that a name was registered again.
 */
#include "engine/render/Sprites.h"

#include <functional>
#include <map>
#include <optional>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Texture.h"

namespace Engine {
namespace {
struct Entry {
    std::optional<PixelImage> image;  // empty: looked up and not found, or not drawn yet
    std::function<PixelImage()> draw;  // set until the first Find draws the image
    uint64_t revision = 0;
};
std::map<std::string, Entry>& Table() {
    static std::map<std::string, Entry> table;
    return table;
}
// Starts at 1, leaving 0 for Revision to report a name with no entry.
uint64_t s_nextRevision = 1;
}  // namespace

bool Sprites::IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.size() > 200) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == '/' || c == ' ';
        if (!ok) return false;
    }
    size_t start = 0;
    // The <= lets an empty last segment be examined, so "a/" is refused just like "a//b" and
    // "a/../b".
    while (start <= name.size()) {
        const size_t end = name.find('/', start);
        const std::string segment = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment == ".." || segment == "." || segment.empty()) return false;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

void Sprites::Register(const std::string& name, PixelImage image) {
    Entry& e = Table()[name];
    e.image = std::move(image);
    // Drops any pending draw function, which would otherwise overwrite this image on the next
    // Find.
    e.draw = nullptr;
    e.revision = s_nextRevision++;
}

void Sprites::Register(const std::string& name, std::function<PixelImage()> draw) {
    Entry& e = Table()[name];
    e.image.reset();
    e.draw = std::move(draw);
    e.revision = s_nextRevision++;
}

void Sprites::Register(const std::string& name, const Texture& texture) {
    PixelImage image;
    image.width = texture.width();
    image.height = texture.height();
    image.pixels = texture.pixels();
    Register(name, std::move(image));
}

void Sprites::Unregister(const std::string& name) {
    Table().erase(name);
    ++s_nextRevision;
}

const PixelImage* Sprites::Find(const std::string& name) {
    auto it = Table().find(name);
    // A failed lookup is stored too, as an entry without an image, so the disk is tried and the
    // warning logged once per name until it is registered, unregistered or cleared.
    if (it == Table().end()) {
        Entry e;
        e.revision = s_nextRevision++;
        if (IsSafeName(name)) {
            PixelImage img;
            std::string error;
            if (PixelImage::Load(Application::AssetsPath() + "/Sprites/" + name + ".png", img, &error)) {
                e.image = std::move(img);
            } else {
                Log::Write(LogSeverity::Warning, "Render", "sprite '" + name + "' not found (" + error + "): drawn as a plain quad");
            }
        } else {
            Log::Write(LogSeverity::Warning, "Render", "sprite name '" + name + "' is not a valid asset name: drawn as a plain quad");
        }
        it = Table().emplace(name, std::move(e)).first;
    }
    Entry& e = it->second;
    if (e.draw) {
        e.image = e.draw();
        // Cleared after drawing so later calls reuse the image; the revision stays as registration
        // set it.
        e.draw = nullptr;
    }
    // The pointer leads into the table. Adding other names does not move map entries, but
    // registering this name again, unregistering it or Clear ends its validity.
    return e.image ? &*e.image : nullptr;
}

uint64_t Sprites::Revision(const std::string& name) {
    auto it = Table().find(name);
    return it == Table().end() ? 0 : it->second.revision;
}

void Sprites::Clear() {
    Table().clear();
    ++s_nextRevision;
}

}  // namespace Engine
