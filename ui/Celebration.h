#pragma once
// Celebration: the object-destroyed popup's cheer — a burst of confetti from the top of the panel and the
// next object's name ("Next: Barrel"), shown when the popup opens for a destroyed object.
//
// The confetti are CONFETTI_PIECES small rectangles in the party colours, thrown up and out from the
// burst point on fixed paths (a hash of each piece's number, no random numbers: a seeded run stays the same
// with or without the cheer) and falling back under gravity for LIFE_FRAMES frames, then hidden.
// Frame-counted. Main thread.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

/// The popup's cheer. Ownership: owned by the popup's object; refers to its pieces and text weakly.
class Celebration : public Engine::Component {
public:
    static constexpr int CONFETTI_PIECES = 48;  ///< Pieces in the burst.
    static constexpr int LIFE_FRAMES = 110;     ///< Frames the confetti fly.
    static constexpr float GRAVITY = 0.9f;      ///< Canvas units per frame², downwards.

    /// The pieces (template builders make them, hidden) and the next-object text.
    void SetWidgets(std::vector<Engine::Image*> pieces, Engine::Text* next);
    /// Throws the confetti and shows "Next: <name>" with the localised `nextName`.
    void Play(const std::string& nextName);
    /// Frames the confetti still fly (0 when at rest).
    int GetFramesLeft() const { return m_framesLeft; }
    /// Where piece `index` is `frame` frames after the burst, relative to the burst point (canvas units).
    static Engine::Vector2 PiecePosition(int index, int frame);

    /// Moves the pieces.
    void Update() override;

private:
    std::vector<Engine::WeakRef<Engine::Image>> m_pieces;
    Engine::WeakRef<Engine::Text> m_next;
    std::vector<Engine::Vector2> m_origins;
    int m_frame = 0;
    int m_framesLeft = 0;
};
