// The rows of the game's objects: sixteen smashables of the progression, the chest, five characters.
#include <algorithm>

#include "game/GameContentParts.h"

namespace GameContent {

namespace {

using Engine::PrimitiveType;
using Engine::Vector3;

const Engine::Color WOOD = Rgb(168, 116, 64);
const Engine::Color DARK_WOOD = Rgb(110, 72, 38);
const Engine::Color STEEL = Rgb(150, 156, 166);
const Engine::Color DARK_STEEL = Rgb(70, 74, 82);
const Engine::Color STONE = Rgb(160, 154, 140);
const Engine::Color SNOW = Rgb(240, 246, 252);
// ICE and GLASS use components from 0 to 1 instead of Rgb's 0 to 255, because they need a fourth
// value, an alpha below 1, to be see-through.
const Engine::Color ICE{0.72f, 0.88f, 1.f, 0.85f};
const Engine::Color GLASS{0.75f, 0.9f, 1.f, 0.6f};
const Engine::Color RED = Rgb(206, 48, 48);
const Engine::Color YELLOW = Rgb(240, 196, 40);
const Engine::Color GOLD = Rgb(232, 180, 40);
const Engine::Color BLACK = Rgb(30, 30, 34);
const Engine::Color WHITE = Rgb(236, 236, 236);
const Engine::Color GREEN = Rgb(86, 120, 60);
const Engine::Color ORANGE = Rgb(240, 128, 32);

// `position` is the centre, so a part standing on the ground has y equal to half its height: the
// crate's 1.6 box sits at y 0.8.
MeshPart Box(Vector3 size, Engine::Color color, Vector3 position, Vector3 euler = {}) {
    return {PrimitiveType::Box, size, color, position, euler};
}
// The height runs along local y until `euler` turns it, in degrees: {90, 0, 0} lays the axis along
// z, as for wheels, and {0, 0, 90} along x, as for the tank's gun.
MeshPart Cyl(float diameter, float height, Engine::Color color, Vector3 position, Vector3 euler = {}) {
    return {PrimitiveType::Cylinder, {diameter, height, diameter}, color, position, euler};
}
MeshPart Ball(float diameter, Engine::Color color, Vector3 position) {
    return {PrimitiveType::Sphere, {diameter, diameter, diameter}, color, position, {}};
}

// Each row lists client id, template name, sounds, blocks, then look. Blocks and look are written
// separately and nothing checks them against each other, so a change in an object's size has to be
// made in both. Fronts face -z, the side the main camera views from.
std::vector<SmashableRow> MakeSmashables() {
    std::vector<SmashableRow> rows;
    // Shatters into 2 × 2 × 2 = 8 cubes of 0.8. The dark bands are 1.64 wide against the crate's
    // 1.6, so they stand out 0.02 on each side instead of sharing a surface with it.
    rows.push_back({"crate", "Crate", SFXCategory::WOOD,
                    {{{0, 0.8f, 0}, {1.6f, 1.6f, 1.6f}, WOOD, 2, 2, 2}},
                    {Box({1.6f, 1.6f, 1.6f}, WOOD, {0, 0.8f, 0}), Box({1.64f, 0.18f, 1.64f}, DARK_WOOD, {0, 0.3f, 0}),
                     Box({1.64f, 0.18f, 1.64f}, DARK_WOOD, {0, 1.3f, 0}),
                     Box({0.16f, 1.64f, 1.64f}, DARK_WOOD, {0, 0.8f, 0})}});
    // The block is a square box around the round barrel, so its corners reach past the drawn
    // surface.
    rows.push_back({"barrel", "Barrel", SFXCategory::WOOD,
                    {{{0, 0.9f, 0}, {1.3f, 1.8f, 1.3f}, WOOD, 2, 3, 2}},
                    {Cyl(1.3f, 1.8f, WOOD, {0, 0.9f, 0}), Cyl(1.36f, 0.1f, DARK_STEEL, {0, 0.35f, 0}),
                     Cyl(1.36f, 0.1f, DARK_STEEL, {0, 1.45f, 0})}});
    // The blocks stack without gaps, 0 to 1.2, 1.2 to 2.2 and 2.2 to 3.0, while the drawn balls
    // overlap to look joined. The hat ends at 3.4, above the topmost block.
    rows.push_back({"snowman", "Snowman", SFXCategory::WATER,
                    {{{0, 0.6f, 0}, {1.6f, 1.2f, 1.6f}, SNOW, 2, 1, 2},
                     {{0, 1.7f, 0}, {1.2f, 1.0f, 1.2f}, SNOW, 2, 1, 2},
                     {{0, 2.6f, 0}, {0.8f, 0.8f, 0.8f}, SNOW, 2, 1, 1}},
                    {Ball(1.7f, SNOW, {0, 0.8f, 0}), Ball(1.3f, SNOW, {0, 1.8f, 0}), Ball(0.9f, SNOW, {0, 2.6f, 0}),
                     Cyl(0.1f, 0.5f, ORANGE, {0, 2.6f, -0.55f}, {90, 0, 0}), Cyl(0.7f, 0.1f, BLACK, {0, 3.0f, 0}),
                     Cyl(0.5f, 0.4f, BLACK, {0, 3.2f, 0})}});
    // The front face is at z = -0.5; panels 0.05 thick centred at -0.51 reach -0.535, so they show
    // in front of it.
    rows.push_back({"vending_machine", "VendingMachine", SFXCategory::METAL,
                    {{{0, 1.2f, 0}, {1.4f, 2.4f, 1.0f}, RED, 2, 4, 2}},
                    {Box({1.4f, 2.4f, 1.0f}, RED, {0, 1.2f, 0}), Box({0.9f, 1.4f, 0.05f}, GLASS, {-0.15f, 1.45f, -0.51f}),
                     Box({0.25f, 0.6f, 0.05f}, DARK_STEEL, {0.5f, 1.5f, -0.51f}),
                     Box({1.0f, 0.25f, 0.05f}, BLACK, {0, 0.35f, -0.51f})}});
    // Posts centred at 0.54 and 0.12 thick end at 0.6, flush with the block's side. The pane is
    // drawn as glass, yet the pieces are all RED, since a block has one colour.
    rows.push_back({"phone_booth", "PhoneBooth", SFXCategory::GLASS,
                    {{{0, 1.3f, 0}, {1.2f, 2.6f, 1.2f}, RED, 2, 4, 2}},
                    {Box({1.2f, 0.3f, 1.2f}, RED, {0, 2.45f, 0}), Box({1.2f, 0.2f, 1.2f}, RED, {0, 0.1f, 0}),
                     Box({0.12f, 2.6f, 0.12f}, RED, {-0.54f, 1.3f, -0.54f}), Box({0.12f, 2.6f, 0.12f}, RED, {0.54f, 1.3f, -0.54f}),
                     Box({0.12f, 2.6f, 0.12f}, RED, {-0.54f, 1.3f, 0.54f}), Box({0.12f, 2.6f, 0.12f}, RED, {0.54f, 1.3f, 0.54f}),
                     Box({1.1f, 2.1f, 1.1f}, GLASS, {0, 1.25f, 0})}});
    rows.push_back({"piano", "Piano", SFXCategory::ITEM_SPECIFIC,
                    {{{0, 0.75f, 0}, {2.2f, 1.5f, 1.2f}, BLACK, 3, 2, 2}},
                    {Box({2.2f, 1.2f, 1.2f}, BLACK, {0, 0.9f, 0}), Box({2.0f, 0.1f, 0.35f}, WHITE, {0, 0.95f, -0.75f}),
                     Box({0.15f, 0.3f, 0.15f}, BLACK, {-0.95f, 0.15f, -0.45f}), Box({0.15f, 0.3f, 0.15f}, BLACK, {0.95f, 0.15f, -0.45f}),
                     Box({2.2f, 0.08f, 1.2f}, DARK_WOOD, {0, 1.54f, 0})}});
    // The body block starts at 0.3, leaving a gap that only the wheels fill; with radius 0.3 and
    // centre height 0.3 they just touch the ground. They are look only and add no collider or
    // pieces.
    rows.push_back({"car", "Car", SFXCategory::METAL,
                    {{{0, 0.75f, 0}, {2.8f, 0.9f, 1.5f}, Rgb(60, 130, 210), 4, 1, 2},
                     {{0, 1.55f, 0}, {1.6f, 0.7f, 1.3f}, Rgb(60, 130, 210), 2, 1, 2}},
                    {Box({2.8f, 0.9f, 1.5f}, Rgb(60, 130, 210), {0, 0.75f, 0}), Box({1.6f, 0.7f, 1.3f}, GLASS, {0, 1.55f, 0}),
                     Cyl(0.6f, 0.3f, BLACK, {-0.9f, 0.3f, -0.75f}, {90, 0, 0}), Cyl(0.6f, 0.3f, BLACK, {0.9f, 0.3f, -0.75f}, {90, 0, 0}),
                     Cyl(0.6f, 0.3f, BLACK, {-0.9f, 0.3f, 0.75f}, {90, 0, 0}), Cyl(0.6f, 0.3f, BLACK, {0.9f, 0.3f, 0.75f}, {90, 0, 0})}});
    rows.push_back({"ice_sculpture", "IceSculpture", SFXCategory::GLASS,
                    {{{0, 1.3f, 0}, {1.4f, 2.6f, 1.4f}, ICE, 2, 4, 2}},
                    {Box({1.4f, 0.4f, 1.4f}, ICE, {0, 0.2f, 0}), Ball(1.1f, ICE, {0, 0.95f, 0}),
                     Cyl(0.6f, 0.9f, ICE, {0, 1.7f, 0}), Ball(0.8f, ICE, {0, 2.3f, 0})}});
    rows.push_back({"food_truck", "FoodTruck", SFXCategory::METAL,
                    {{{0, 1.1f, 0}, {3.0f, 2.2f, 1.8f}, WHITE, 3, 3, 2}},
                    {Box({3.0f, 1.9f, 1.8f}, WHITE, {0, 1.25f, 0}), Box({1.4f, 0.7f, 0.05f}, YELLOW, {0.3f, 1.4f, -0.91f}),
                     Box({3.0f, 0.3f, 1.82f}, RED, {0, 2.05f, 0}), Cyl(0.6f, 0.3f, BLACK, {-1.0f, 0.3f, -0.9f}, {90, 0, 0}),
                     Cyl(0.6f, 0.3f, BLACK, {1.0f, 0.3f, -0.9f}, {90, 0, 0})}});
    // The plinth block ends at 1.0, where the narrower figure block begins. Shade alters only the
    // drawn plinth; its pieces keep plain STONE.
    rows.push_back({"statue", "Statue", SFXCategory::STONE,
                    {{{0, 0.5f, 0}, {1.6f, 1.0f, 1.6f}, STONE, 2, 1, 2},
                     {{0, 2.1f, 0}, {0.8f, 2.2f, 0.8f}, STONE, 2, 3, 1}},
                    {Box({1.6f, 1.0f, 1.6f}, Shade(STONE, 0.85f), {0, 0.5f, 0}), Cyl(0.7f, 1.4f, STONE, {0, 1.7f, 0}),
                     Ball(0.55f, STONE, {0, 2.75f, 0}), Cyl(0.2f, 0.9f, STONE, {0.45f, 2.3f, 0}, {0, 0, 30})}});
    rows.push_back({"bus", "Bus", SFXCategory::METAL,
                    {{{0, 1.3f, 0}, {3.0f, 2.6f, 2.0f}, YELLOW, 4, 3, 2}},
                    {Box({3.0f, 2.3f, 2.0f}, YELLOW, {0, 1.45f, 0}), Box({2.8f, 0.6f, 0.05f}, GLASS, {0, 1.9f, -1.01f}),
                     Cyl(0.7f, 0.3f, BLACK, {-1.0f, 0.35f, -1.0f}, {90, 0, 0}), Cyl(0.7f, 0.3f, BLACK, {1.0f, 0.35f, -1.0f}, {90, 0, 0}),
                     Cyl(0.7f, 0.3f, BLACK, {-1.0f, 0.35f, 1.0f}, {90, 0, 0}), Cyl(0.7f, 0.3f, BLACK, {1.0f, 0.35f, 1.0f}, {90, 0, 0})}});
    // The gun is 1.8 long and centred at x = 1.3, so it spans 0.4 to 2.2: it starts inside the
    // turret and ends 0.7 beyond the hull block.
    rows.push_back({"tank", "Tank", SFXCategory::METAL,
                    {{{0, 0.6f, 0}, {3.0f, 1.2f, 2.2f}, GREEN, 3, 2, 2},
                     {{0, 1.6f, 0}, {1.6f, 0.8f, 1.6f}, GREEN, 2, 1, 2}},
                    {Box({3.0f, 0.9f, 2.2f}, GREEN, {0, 0.75f, 0}), Box({3.2f, 0.5f, 0.5f}, DARK_STEEL, {0, 0.25f, -0.85f}),
                     Box({3.2f, 0.5f, 0.5f}, DARK_STEEL, {0, 0.25f, 0.85f}), Cyl(1.6f, 0.8f, Shade(GREEN, 0.9f), {0, 1.6f, 0}),
                     Cyl(0.25f, 1.8f, Shade(GREEN, 0.8f), {1.3f, 1.65f, 0}, {0, 0, 90})}});
    // The tallest row by its blocks: 4.0 + 0.4 = 4.4. The main scene's record trigger has its
    // lower face at 5.5 - 0.2 = 5.3, so a taller row has to be checked against that.
    rows.push_back({"lighthouse", "Lighthouse", SFXCategory::STONE,
                    {{{0, 1.8f, 0}, {1.6f, 3.6f, 1.6f}, WHITE, 2, 5, 2},
                     {{0, 4.0f, 0}, {1.2f, 0.8f, 1.2f}, RED, 2, 1, 2}},
                    {Cyl(1.6f, 1.2f, WHITE, {0, 0.6f, 0}), Cyl(1.5f, 1.2f, RED, {0, 1.8f, 0}), Cyl(1.4f, 1.2f, WHITE, {0, 3.0f, 0}),
                     Cyl(1.2f, 0.8f, GLASS, {0, 4.0f, 0}), Cyl(1.4f, 0.15f, RED, {0, 4.45f, 0})}});
    // The corner blocks start at 3.6, on top of the drawn walls, and rise to 4.1, slightly above
    // the collider's 4.0.
    rows.push_back({"castle_tower", "CastleTower", SFXCategory::STONE,
                    {{{0, 2.0f, 0}, {2.4f, 4.0f, 2.4f}, STONE, 3, 4, 2}},
                    {Box({2.4f, 3.6f, 2.4f}, STONE, {0, 1.8f, 0}), Box({0.6f, 0.5f, 0.6f}, STONE, {-0.9f, 3.85f, -0.9f}),
                     Box({0.6f, 0.5f, 0.6f}, STONE, {0.9f, 3.85f, -0.9f}), Box({0.6f, 0.5f, 0.6f}, STONE, {-0.9f, 3.85f, 0.9f}),
                     Box({0.6f, 0.5f, 0.6f}, STONE, {0.9f, 3.85f, 0.9f}), Box({0.6f, 1.0f, 0.05f}, BLACK, {0, 0.5f, -1.21f})}});
    // Two crossed plates 1.8 wide pass through the 1.2 body, so each shows as a pair of fins
    // standing out 0.3.
    rows.push_back({"rocket", "Rocket", SFXCategory::METAL,
                    {{{0, 2.0f, 0}, {1.2f, 4.0f, 1.2f}, WHITE, 2, 6, 2}},
                    {Cyl(1.2f, 3.2f, WHITE, {0, 1.9f, 0}), Ball(1.2f, RED, {0, 3.6f, 0}),
                     Box({0.1f, 1.0f, 1.8f}, RED, {0, 0.5f, 0}), Box({1.8f, 1.0f, 0.1f}, RED, {0, 0.5f, 0})}});
    // The lowest block encloses all four thin legs, so the space between them is solid to
    // collisions. Pieces: 4 + 9 + 4 = 17.
    rows.push_back({"ufo", "Ufo", SFXCategory::METAL,
                    {{{0, 0.5f, 0}, {2.0f, 1.0f, 2.0f}, DARK_STEEL, 2, 1, 2},
                     {{0, 1.3f, 0}, {3.0f, 0.6f, 3.0f}, STEEL, 3, 1, 3},
                     {{0, 2.0f, 0}, {1.4f, 0.8f, 1.4f}, GLASS, 2, 1, 2}},
                    {Cyl(0.2f, 1.0f, DARK_STEEL, {-0.8f, 0.5f, 0}), Cyl(0.2f, 1.0f, DARK_STEEL, {0.8f, 0.5f, 0}),
                     Cyl(0.2f, 1.0f, DARK_STEEL, {0, 0.5f, 0.8f}), Cyl(0.2f, 1.0f, DARK_STEEL, {0, 0.5f, -0.8f}),
                     Cyl(3.0f, 0.6f, STEEL, {0, 1.3f, 0}), Ball(1.4f, GLASS, {0, 1.8f, 0})}});
    return rows;
}

}  // namespace

// For the snowman this gives 2·1·2 + 2·1·2 + 2·1·1 = 10; a row without blocks gives 0.
int SmashableRow::PieceCount() const {
    int count = 0;
    for (const SmashableBlock& b : blocks) count += b.nx * b.ny * b.nz;
    return count;
}

// Measures blocks only, so drawn parts may rise higher. The car gives max(0.75 + 0.45, 1.55 +
// 0.35) = 1.9. Starting from 0 makes 0 the result for a row without blocks.
float SmashableRow::Height() const {
    float top = 0.f;
    for (const SmashableBlock& b : blocks) top = std::max(top, b.center.y + b.size.y * 0.5f);
    return top;
}

// Built on the first call and kept until the program ends, so references to the rows stay valid
// and later calls cost no rebuilding.
const std::vector<SmashableRow>& SmashableRows() {
    static const std::vector<SmashableRow> rows = MakeSmashables();
    return rows;
}

// Kept apart from SmashableRows() so that the progression's records do not include it. The lid is
// a cylinder laid along x with its axis at the box's top edge, so only its upper half shows,
// reaching 1.2 while the block ends at 1.0.
const SmashableRow& ChestRow() {
    static const SmashableRow chest{"chest", "Chest", SFXCategory::WOOD,
                                    {{{0, 0.5f, 0}, {1.4f, 1.0f, 1.0f}, DARK_WOOD, 2, 2, 2}},
                                    {Box({1.4f, 0.7f, 1.0f}, DARK_WOOD, {0, 0.35f, 0}),
                                     Cyl(1.0f, 1.4f, DARK_WOOD, {0, 0.7f, 0}, {0, 0, 90}),
                                     Box({1.44f, 0.12f, 1.04f}, GOLD, {0, 0.7f, 0}),
                                     Box({0.2f, 0.3f, 0.06f}, GOLD, {0, 0.6f, -0.52f})}};
    return chest;
}

const std::vector<DroppableRow>& DroppableRows() {
    static const std::vector<DroppableRow> rows = {
        {"stuntman", "Stuntman", 0, 1.0f, Rgb(220, 40, 40), Rgb(240, 196, 160), WHITE},
        {"wrestler", "Wrestler", 1, 1.15f, Rgb(60, 60, 200), Rgb(210, 160, 120), YELLOW},
        {"astronaut", "Astronaut", 1, 1.05f, WHITE, Rgb(240, 196, 160), Rgb(60, 130, 210)},
        {"sumo", "Sumo", 3, 1.3f, Rgb(240, 200, 170), Rgb(240, 200, 170), Rgb(120, 30, 30)},
        {"robot", "Robot", 2, 1.2f, STEEL, DARK_STEEL, ORANGE},
    };
    return rows;
}

namespace {

// The client id also forms the text key, while the path uses the template name: "vending_machine"
// gives "Smashables.vending_machine" and "Prefabs/Smashables/VendingMachine". Renaming an id
// therefore changes its text key too. The record carries the path, not the template itself.
std::shared_ptr<const SmashableData> RecordOf(const SmashableRow& row) {
    auto record = std::make_shared<SmashableData>();
    record->clientID = row.clientID;
    record->nameKey = "Smashables." + row.clientID;
    record->objectTemplate = row.TemplatePath();
    return record;
}

}  // namespace

// Every call makes new records in row order, so compare records from different calls by client id,
// not by pointer.
std::vector<std::shared_ptr<const SmashableData>> SmashableRecords() {
    std::vector<std::shared_ptr<const SmashableData>> records;
    for (const SmashableRow& row : SmashableRows()) records.push_back(RecordOf(row));
    return records;
}

std::shared_ptr<const SmashableData> ChestRecord() { return RecordOf(ChestRow()); }

std::vector<std::shared_ptr<const DroppableData>> DroppableRecords() {
    std::vector<std::shared_ptr<const DroppableData>> records;
    for (const DroppableRow& row : DroppableRows()) {
        auto record = std::make_shared<DroppableData>();
        record->clientID = row.clientID;
        record->nameKey = "Droppables." + row.clientID;
        record->objectTemplate = row.TemplatePath();
        // Of the figures in the row only the animation set goes into the record; scale and colours
        // stay behind in the row.
        record->size = row.size;
        // Moving hands over the only reference, and from here on the record is reachable only as
        // const.
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace GameContent
