#pragma once
// CrossPromotionAmbient: a promotion embedded in a screen (the start screen's ambient container). Once before
// its first frame, and each time it is switched on again, it hides its player and, when the device is online
// and the location passes CanShow(), its launch rule and its "timeBefore", plays ad after ad until switched
// off. The tap opens the ad's link and sends "ambient_video_clicked".
//
// Ownership: owned by its object (the ambient template's root, which also holds the player); refers to its
// location (owned by the manager). Main thread only.
#include <string>
#include <vector>

#include "cross_promotion/CrossPromotion.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace ZDCrossPromotion::UI {

/// The ambient promotion view.
class CrossPromotionAmbient : public Engine::Component {
public:
    /// The location, the analytics location and the objects switched with the display.
    void Init(ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* location, std::string analyticsLocation,
              std::vector<VisualDependency> dependencies);
    /// The tap target.
    void PressedButton();
    /// The player on this object (after the first frame), or null.
    CrossPromotion* Player() const { return m_crossPromotion.Get(); }

    void Start() override;
    void OnEnable() override;

private:
    void Activate();

    Engine::WeakRef<CrossPromotion> m_crossPromotion;
    ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* m_crossPromoLocation = nullptr;
    std::string m_analyticsLocation;
    std::vector<VisualDependency> m_visualDependencies;
    bool m_started = false;
    bool m_playerInitialised = false;
};

}  // namespace ZDCrossPromotion::UI
