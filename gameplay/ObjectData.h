#pragma once
// The records of the game's objects, set in the scene (game/GameContent.cpp builds them): what the settings
// record's client ids stand for. Shared, never changed at run time.
#include <memory>
#include <string>

namespace Engine {
struct Template;
}

/// An object the settings record refers to by client id.
/// Ownership: shared (std::shared_ptr<const ...>) between the scene and the object manager.
struct ObjectData {
    std::string clientID;  ///< identifier used by the settings record and analytics ("crate")
    std::string nameKey;   ///< localisation key of the display name ("Objects.Crate")
    virtual ~ObjectData() = default;
};

/// A character (or object) that is dropped.
struct DroppableData : ObjectData {
    std::string objectTemplate;  ///< resource path of the template of a Droppable ("Prefabs/Droppables/Stuntman")
    int size = 0;                ///< 0 to 3: selects the character's animation set
    /// The template at objectTemplate, or nullptr (warning logged) when none is registered.
    const Engine::Template* Template() const;
};

/// A breakable object.
struct SmashableData : ObjectData {
    std::string objectTemplate;  ///< resource path of the template of a Smashable ("Prefabs/Smashables/Crate")
    /// The template at objectTemplate, or nullptr (warning logged) when none is registered.
    const Engine::Template* Template() const;
};
