#pragma once
// The data rows of the game's objects and the registration steps RegisterGameContent runs (one file each).
// Adding an object is adding a row: its record, template and looks follow from the row.
#include <memory>
#include <string>
#include <vector>

#include "game/SceneParts.h"
#include "gameplay/ObjectData.h"
#include "gameplay/SFXCategory.h"

namespace GameContent {

/// One solid block of a smashable: its collider, and the grid of pieces it shatters into.
struct SmashableBlock {
    Engine::Vector3 center;  ///< local centre (y up from the object's base)
    Engine::Vector3 size;    ///< full size
    Engine::Color color;     ///< colour of its pieces
    int nx = 1, ny = 1, nz = 1;  ///< pieces along x, y, z
};

/// One smashable: record, sound category, blocks, and the meshes of its whole look.
struct SmashableRow {
    std::string clientID;            ///< the settings record's client id ("crate")
    std::string name;                ///< template name ("Crate" → "Prefabs/Smashables/Crate")
    SFXCategory category = SFXCategory::GENERIC;  ///< its sounds
    std::vector<SmashableBlock> blocks;          ///< colliders and pieces
    std::vector<MeshPart> look;      ///< drawn while whole (the blocks' boxes when empty)
    int PieceCount() const;          ///< sum of nx × ny × nz over the blocks
    float Height() const;            ///< top of the highest block
    std::string TemplatePath() const { return "Prefabs/Smashables/" + name; }  ///< its resource path
};

/// One character: record, animation size, proportions and colours.
struct DroppableRow {
    std::string clientID;  ///< "stuntman"
    std::string name;      ///< "Stuntman" → "Prefabs/Droppables/Stuntman", "Prefabs/Ragdolls/Stuntman"
    int size = 0;          ///< animation set
    float scale = 1.f;     ///< proportions (1 = 1.8 m tall)
    Engine::Color suit, skin, accent;  ///< body, face and hands, trim
    std::string TemplatePath() const { return "Prefabs/Droppables/" + name; }  ///< the character's resource path
    std::string RagdollPath() const { return "Prefabs/Ragdolls/" + name; }     ///< its ragdoll's resource path
};

/// The objects of the progression, in no particular order (the settings record orders them).
const std::vector<SmashableRow>& SmashableRows();
/// The bonus chest.
const SmashableRow& ChestRow();
/// The characters.
const std::vector<DroppableRow>& DroppableRows();

/// Records of the rows (what the object manager is given).
std::vector<std::shared_ptr<const SmashableData>> SmashableRecords();
/// The chest record (client id "chest").
std::shared_ptr<const SmashableData> ChestRecord();
/// Records of the characters.
std::vector<std::shared_ptr<const DroppableData>> DroppableRecords();

// ---- registration steps (RegisterGameContent runs them) ----
/// Every smashable row and the chest, at their template paths.
void RegisterSmashableTemplates();
/// Every character row and its ragdoll.
void RegisterCharacterTemplates();
/// The crane section.
void RegisterCraneTemplates();
/// The two hit effects.
void RegisterEffectTemplates();
/// The "Main" scene.
void RegisterMainScene();
/// The "Environment" scene.
void RegisterEnvironmentScene();

}  // namespace GameContent
