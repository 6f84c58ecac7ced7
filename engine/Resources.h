#pragma once
// Templates (object trees built by registered functions, found by resource path) and read-only text
// resources shipped in the assets folder.
//
// Rules:
//  - Resources::Register(path, builder) records a template under its resource path, e.g.
//    "Prefabs/Screens/StartScreen" (process-wide; registering a path again replaces it).
//  - Instantiate(template) creates a new active root object named after the last segment of the path,
//    runs the builder on it inside a build (World.h) and brings the tree alive when the builder returns
//    (if the builder left the root switched off, nothing comes alive until it is switched on). With a
//    parent, the copy is placed under it (local values as built). Every call makes a fresh copy.
//  - Resources::Load(path) answers the template, or nullptr (a warning is logged) when none is
//    registered under that path.
//  - Resources::LoadText(path) reads "<assets>/<path>" where <assets> is Application::AssetsPath()
//    (BONKAROO_ASSETS, else the build's default assets folder). Like the shipped resource paths, `path`
//    may omit the extension: "<path>", then "<path>.txt", ".json", ".bytes", ".csv" are tried. Paths that
//    are absolute or contain a ".." segment are refused. Missing files answer std::nullopt.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace Engine {

class GameObject;
class Transform;

/// Fills a freshly created root object (add components, create children under root.transform()).
using TemplateBuilder = std::function<void(GameObject& root)>;

/// A registered template. Ownership: owned by the process-wide registry; pointers stay valid until the
/// path is registered again or the registry is cleared.
struct Template {
    std::string path;       ///< Resource path it was registered under.
    std::string name;       ///< Name given to copies (last path segment).
    TemplateBuilder build;  ///< The builder.
};

/// Template registry and asset text access. Static; main thread (LoadText is safe on any thread).
class Resources {
public:
    /// Registers (or replaces) the template at `path`.
    static void Register(const std::string& path, TemplateBuilder builder);
    /// The template at `path`, or nullptr (warning logged).
    static const Template* Load(const std::string& path);
    /// True when a template is registered at `path` (no warning).
    static bool Exists(const std::string& path);
    /// Every registered path, sorted.
    static std::vector<std::string> RegisteredPaths();
    /// Forgets every template (tests).
    static void ClearRegistry();
    /// Contents of an asset file (see the file comment), or std::nullopt.
    static std::optional<std::string> LoadText(const std::string& path);
    /// Drops cached data no object uses (memory warning). Answers how many entries were dropped.
    static int UnloadUnusedAssets();
};

/// A new copy of `tmpl` at the root of the active scene (see the file comment). Null template: nullptr.
GameObject* Instantiate(const Template* tmpl, Transform* parent = nullptr);
/// A new copy of `tmpl` at a world position and rotation, under `parent` if given.
GameObject* Instantiate(const Template* tmpl, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
/// Instantiate(Resources::Load(path), parent).
GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);

}  // namespace Engine
