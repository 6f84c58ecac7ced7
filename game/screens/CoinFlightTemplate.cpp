// The coin flight's overlay: a canvas above the popups (below the adverts' own), the coins, and the bank the
// coins fly to, drawn over the start screen's bank panel.
#include <string>
#include <vector>

#include "core/ui/DefaultPopUps.h"
#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/GameScreens.h"
#include "game/screens/Icons.h"
#include "game/screens/ScreenWidgets.h"
#include "ui/BankDisplay.h"
#include "ui/CoinFlight.h"

namespace GameScreens {

Engine::GameObject* BuildCoinFlight(Engine::Transform& content) {
    Engine::RectTransform* overlay = Stretch(Names::COIN_FLIGHT, content);
    Engine::GameObject& root = overlay->gameObject();
    root.SetActive(false);
    auto* canvas = root.AddComponent<Engine::Canvas>();
    canvas->SetSortingOrder(ZDCore::DefaultPopUps::SORTING_ORDER + 50);
    auto* scaler = root.AddComponent<Engine::CanvasScaler>();
    scaler->SetReferenceResolution({720.f, 1280.f});
    scaler->SetExpand(true);  // the same layout as the screens under it
    BankDisplay* bank = BuildBankPanel(Names::FLIGHT_BANK, "FlightBalance", *overlay);
    bank->SetRollUp(CoinFlight::FLY_FRAMES, CoinFlight::LAST_LANDING - CoinFlight::FLY_FRAMES);
    auto* group = bank->gameObject().AddComponent<Engine::CanvasGroup>();
    group->SetBlocksRaycasts(false);
    std::vector<Engine::Image*> coins;
    for (int i = 0; i < CoinFlight::COINS; ++i) {
        // Anchored at the lower-left corner: the flight places them in overlay units from there.
        Engine::Image* coin = Picture("Coin" + std::to_string(i), *overlay, {0.f, 0.f}, {0.f, 0.f}, {}, {44.f, 44.f}, Palette::Gold);
        coin->SetSprite(Icons::DISC);
        coins.push_back(coin);
    }
    root.AddComponent<CoinFlight>()->SetWidgets(std::move(coins), bank, group);
    return &root;
}

}  // namespace GameScreens
