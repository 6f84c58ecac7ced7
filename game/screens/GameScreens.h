#pragma once
// GameScreens: registers the templates of the game's screens and popups under their resource paths:
//   "Prefabs/Screens/StartScreen", "Prefabs/Screens/GameScreen", "Prefabs/Popups/Popup-ObjectDestroyed",
//   "Prefabs/Popups/PopUpOfflineEarnings", "Prefabs/Popups/PopUpSettings",
//   "Prefabs/Popups/RatePopUp".
// Every template is laid out for the 720 × 1280 portrait reference resolution; screens stretch over the
// root canvas's content rectangle, so they stay inside the safe area the root canvas keeps. The object
// names below are what tests and the autoplay bot look for.
#include <string>

namespace Engine {
class GameObject;
class Transform;
}

class BankDisplay;

namespace GameScreens {

/// Object names of the widgets players (and the bot) tap or read.
namespace Names {
inline constexpr const char* START_BUTTON = "StartButton";            ///< the start screen's drop button
inline constexpr const char* CONTENTS = "Contents";                   ///< the start screen's interactive contents
inline constexpr const char* UPGRADE_HEIGHT = "UpgradeHeight";        ///< the height upgrade button
inline constexpr const char* UPGRADE_POWER = "UpgradePower";          ///< the power upgrade button
inline constexpr const char* UPGRADE_OFFLINE = "UpgradeOffline";      ///< the offline-earnings upgrade button
inline constexpr const char* FINISHER_BUTTON = "FinisherButton";      ///< the elbow-drop button
inline constexpr const char* FINISHER_BLOCKER = "FinisherBlocker";    ///< the finisher tutorial's blocker
inline constexpr const char* CLAPPER_BOARD = "ClapperBoard";          ///< the normal clapper board
inline constexpr const char* CLAPPER_BOARD_GOLD = "ClapperBoardGold"; ///< the bonus clapper board
inline constexpr const char* HEALTH_BAR = "HealthBar";                ///< the game screen's health bar
inline constexpr const char* ACTION_REPLAY = "ActionReplayBanner";    ///< the game screen's replay banner
inline constexpr const char* NEXT_OBJECT = "NextObject";              ///< the object-destroyed popup's next-object name
inline constexpr const char* CONFETTI = "Confetti";                   ///< the object-destroyed popup's confetti
inline constexpr const char* DAMAGE_NUMBER = "DamageNumber";          ///< the game screen's floating damage number
inline constexpr const char* COIN_FLIGHT = "CoinFlight";              ///< the coins flying to the bank
inline constexpr const char* FLIGHT_BANK = "FlightBank";              ///< ... and the bank they fly to
inline constexpr const char* DOUBLE_BUTTON = "DoubleButton";          ///< a reward popup's double button
inline constexpr const char* TRIPLE_BUTTON = "TripleButton";          ///< a reward popup's triple button
inline constexpr const char* COLLECT_BUTTON = "CollectButton";        ///< a reward popup's collect button
inline constexpr const char* SETTINGS_BUTTON = "SettingsButton";      ///< the start screen's gear
inline constexpr const char* SETTINGS_SOUND_ROW = "SoundRow";         ///< the settings popup's sound row
inline constexpr const char* SETTINGS_SOUND_SWITCH = "SoundSwitch";   ///< ... its switch
inline constexpr const char* SETTINGS_HAPTIC_ROW = "HapticRow";       ///< the vibration row (haptics only)
inline constexpr const char* SETTINGS_HAPTIC_SWITCH = "HapticSwitch"; ///< ... its switch
inline constexpr const char* SETTINGS_EMAIL = "EmailButton";          ///< the support e-mail button
inline constexpr const char* SETTINGS_PRIVACY = "PrivacyButton";      ///< the privacy-policy button
inline constexpr const char* SETTINGS_CLOSE = "SettingsClose";        ///< the settings popup's close button
inline constexpr const char* RATE_STAR = "Star";                      ///< the rating stars: "Star1" ... "Star5"
inline constexpr const char* RATE_ACTION = "RateButton";              ///< the rating prompt's action button
inline constexpr const char* RATE_NOT_NOW = "RateNotNow";             ///< the rating prompt's close button
inline constexpr const char* GDPR_TICK = "GdprTick";                  ///< the consent popup's tick box
inline constexpr const char* GDPR_ACCEPT = "GdprAccept";              ///< ... its OK button (after the tick)
inline constexpr const char* GDPR_NO_THANKS = "GdprNoThanks";         ///< ... its no-thanks button
inline constexpr const char* GDPR_REVOKE_CLOSE = "GdprRevokeClose";   ///< ... the close button after agreeing
inline constexpr const char* PROMO_IMAGE = "PromoImage";              ///< a promotion view's picture (video or still)
inline constexpr const char* PROMO_AD = "PromoAd";                    ///< ... its tap target (opens the store link)
inline constexpr const char* PROMO_CLOSE = "PromoClose";              ///< the promotion popup's close button
inline constexpr const char* PROMO_CLOSE_TIMER = "PromoCloseTimer";   ///< ... the countdown shown before it
}  // namespace Names

/// Resource path of the offline-earnings popup.
inline constexpr const char* OFFLINE_EARNINGS_PATH = "Prefabs/Popups/PopUpOfflineEarnings";
/// Resource path of the start screen.
inline constexpr const char* START_SCREEN_PATH = "Prefabs/Screens/StartScreen";
/// Resource path of the game screen.
inline constexpr const char* GAME_SCREEN_PATH = "Prefabs/Screens/GameScreen";

/// Builds the blocking popup shown while an interstitial is up ("Prefabs/PopUps/PopupClearInterstitial").
void BuildClearInterstitialPopUp(Engine::GameObject& root);
/// Registers (or replaces) every screen and popup template of the game. Main thread.
void Register();
/// Builds the start screen on a template root (also used by tests).
void BuildStartScreen(Engine::GameObject& root);
/// Builds the game screen on a template root.
void BuildGameScreen(Engine::GameObject& root);
/// Builds the object-destroyed popup on a template root.
void BuildObjectDestroyedPopUp(Engine::GameObject& root);
/// Builds the offline-earnings popup on a template root.
void BuildOfflineEarningsPopUp(Engine::GameObject& root);
/// Builds the settings popup on a template root.
void BuildSettingsPopUp(Engine::GameObject& root);
/// Resource path of the rating prompt.
inline constexpr const char* RATE_POPUP_PATH = "Prefabs/Popups/RatePopUp";
/// Builds the rating prompt on a template root.
void BuildRatePopUp(Engine::GameObject& root);
/// Resource path of the consent popup.
inline constexpr const char* GDPR_POPUP_PATH = "Prefabs/Popups/PopUpGDPR";
/// Builds the consent popup on a template root.
void BuildGDPRPopUp(Engine::GameObject& root);
/// Resource paths of the cross-promotion views.
inline constexpr const char* PROMO_AMBIENT_PATH = "Prefabs/CrossPromotion/Ambient";
inline constexpr const char* PROMO_INTERSTITIAL_PATH = "Prefabs/Popups/CrossPromotionInterstitial";
inline constexpr const char* PROMO_BANNER_PATH = "Prefabs/CrossPromotion/Banner";
/// Registers the three cross-promotion view templates (part of Register).
void RegisterCrossPromotionTemplates();
/// Builds the coin flight (CoinFlight) under the interface's content rect `content`: its own canvas above
/// the popups, its coins and its bank where the start screen shows the balance. Answers its object, switched
/// off: start-up switches it on after the bank (its bank display reads the bank when it comes alive).
Engine::GameObject* BuildCoinFlight(Engine::Transform& content);
/// Builds a bank panel (`name`, with its balance text `textName` and a BankDisplay) at the top of `parent`,
/// where the start screen shows it; answers the display.
BankDisplay* BuildBankPanel(const std::string& name, const std::string& textName, Engine::Transform& parent);

}  // namespace GameScreens
