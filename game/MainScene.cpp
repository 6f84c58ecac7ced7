// The main scene: the start-up object with its configuration components, the camera and the light, the UI
// canvas, the floor, and the game's objects in three groups switched on by start-up's last step, in order:
//   "World"    the smashable container, the crane (base, platform, droppable container), the record trigger
//   "Managers" object manager (with the records), upgrade manager, bank
//   "Game"     the game manager (it finds the containers and pushes the start screen when it comes alive)
//   and then the coin flight above the interface (its bank display reads the bank when it comes alive)
//
// Layout (metres): the object stands at the origin; the crane's tower rises 3 m to its left and its
// platform's arm reaches over the object, so the character falls straight down onto it.
#include <memory>

#include "audio/AudioInterface.h"
#include "core/Bootstrap.h"
#include "core/CoreUIInterface.h"
#include "core/ui/AudioAutoButton.h"
#include "core/ui/ZandorCanvas.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/SettingsDocument.h"
#include "game/GameContent.h"
#include "game/GameAudio.h"
#include "game/GameContentParts.h"
#include "game/ProjectSaveDataInterface.h"
#include "game/screens/GameScreens.h"
#include "server/PopupForceUpgrade.h"
#include "server/ServerInterface.h"
#include "game/screens/SceneStaging.h"
#include "game_settings/GameSettingsInterface.h"
#include "gameplay/Crane.h"
#include "gameplay/DroppableContainer.h"
#include "gameplay/GameMusic.h"
#include "gameplay/GameManager.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/SimpleBank.h"
#include "gameplay/SmashableContainer.h"
#include "gameplay/UpgradeManager.h"
#include "gdpr/GDPRInterface.h"
#include "cross_promotion/CrossPromotionInterface.h"
#include "rating/RatingInterface.h"

namespace GameContent {

namespace {

// The consent texts the popup shows (keys of the "GDPR" section of the language files). The version is the
// popup consent's id: a new text gets a new version, and players are asked again.
ZDGDPR::GDPR::GDPRData ConsentTexts() {
    ZDGDPR::GDPR::GDPRData data;
    data.titleKey = "GDPR.Title";
    data.footerKey = "GDPR.Footer";
    data.acceptButton = "GDPR.Accept";
    data.revokeConsentAndroidKey = "GDPR.RevokeAndroid";
    data.revokeConsentIosKey = "GDPR.RevokeIos";
    data.bodyLinks = {{"GDPR.Body1", "GDPR.LinkPrivacy", "https://www.bonkaroo.example/privacy"},
                      {"GDPR.Body2", "GDPR.LinkTerms", "https://www.bonkaroo.example/terms"}};
    data.version = "1.0";
    data.privacyPolicyVersion = "1.0";
    return data;
}

using Engine::PrimitiveType;
using Engine::Vector3;

constexpr float CRANE_X = -3.f;           // the tower's axis
constexpr float RECORD_TRIGGER_Y = 5.5f;  // above the tallest object, below the first section
constexpr float VFX_KILL_TIME = 1.f;

void BuildLook() {
    Engine::RenderSettings::SetSkyColor(Rgb(92, 170, 236));
    Engine::RenderSettings::SetHorizonColor(Rgb(200, 230, 250));
    Engine::RenderSettings::SetAmbientLight(Rgb(110, 112, 124));
    Engine::GameObject* sun = Engine::GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50.f, -30.f, 0.f});
    sun->AddComponent<Engine::Light>(Rgb(255, 246, 228), 1.f);
}

void BuildCameras() {
    // Start view: the camera controller keeps it as its offset and lifts it by the crane's height.
    const Vector3 position{6.f, 7.f, -11.f};
    Engine::GameObject* main = Engine::GameObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->transform().SetPosition(position);
    main->transform().SetRotation(Engine::Quaternion::LookRotation(Vector3{0.f, 6.f, 0.f} - position));
    main->AddComponent<Engine::Camera>()->SetFieldOfView(55.f);
    // Replay cameras (switched on one after another by the action replay).
    // Both on the side away from the crane (its tower stands at x = -3), so no replay looks through it.
    const Vector3 replayAt[] = {{3.5f, 1.2f, -4.5f}, {4.5f, 2.5f, 3.5f}};
    for (int i = 0; i < 2; ++i) {
        Engine::GameObject* replay = Engine::GameObject::Create("ReplayCamera" + std::to_string(i + 1));
        replay->transform().SetPosition(replayAt[i]);
        replay->transform().SetRotation(Engine::Quaternion::LookRotation(Vector3{0.f, 1.5f, 0.f} - replayAt[i]));
        auto* camera = replay->AddComponent<Engine::Camera>();
        camera->SetDepth(1.f);
        replay->SetActive(false);
    }
}

/// The root canvas (safe-area fitting, background) and the content canvas the screens and popups use.
Engine::Canvas* BuildCanvas() {
    Engine::GameObject* ui = Engine::GameObject::CreateWith<Engine::RectTransform>("Canvas", nullptr);
    ui->AddComponent<Engine::Canvas>();
    auto* scaler = ui->AddComponent<Engine::CanvasScaler>();
    scaler->SetReferenceResolution({720.f, 1280.f});
    scaler->SetExpand(true);  // a landscape window keeps the whole portrait layout
    Engine::GameObject* background = Engine::GameObject::CreateWith<Engine::RectTransform>("Background", &ui->transform());
    static_cast<Engine::RectTransform&>(background->transform()).StretchToParent();
    auto* image = background->AddComponent<Engine::Image>();
    Engine::GameObject* content = Engine::GameObject::CreateWith<Engine::RectTransform>("Content", &ui->transform());
    static_cast<Engine::RectTransform&>(content->transform()).StretchToParent();
    auto* contentCanvas = content->AddComponent<Engine::Canvas>();
    ui->AddComponent<ZDCore::AudioAutoButton>();  // every button clicks
    auto* fitting = ui->AddComponent<ZDCore::ZandorCanvas>();
    fitting->SetCanvas(contentCanvas);
    fitting->SetBackgroundImage(image);
    return contentCanvas;
}

void BuildFloor() {
    const Engine::Color sand = Rgb(222, 196, 140);
    Engine::GameObject* floor = Engine::GameObject::Create("Floor");
    floor->SetTag("Floor");
    AddBox(floor->transform(), "Ground", {0.f, -0.5f, 0.f}, {80.f, 1.f, 80.f}, &sand)->SetTag("Floor");
}

/// The crane: base and lower tower, the platform with its arm and the droppable container at the arm's tip.
void BuildCrane(Engine::Transform& parent) {
    const Engine::Color yellow = Rgb(242, 184, 32);
    const Engine::Color dark = Rgb(60, 60, 64);
    Engine::GameObject* craneObject = Engine::GameObject::Create("Crane", &parent);
    craneObject->transform().SetLocalPosition({CRANE_X, 0.f, 0.f});
    Engine::Transform& crane = craneObject->transform();
    Engine::GameObject* base = Engine::GameObject::Create("Base", &crane);
    AddMesh(base->transform(), "Foot", {PrimitiveType::Box, {2.6f, 0.5f, 2.6f}, dark, {0.f, 0.25f, 0.f}, {}});
    AddMesh(base->transform(), "Tower", {PrimitiveType::Box, {1.4f, CRANE_START_HEIGHT, 1.4f}, yellow,
                                         {0.f, CRANE_START_HEIGHT * 0.5f, 0.f}, {}});
    Engine::GameObject* platform = Engine::GameObject::Create("Platform", &crane);
    AddMesh(platform->transform(), "Deck", {PrimitiveType::Box, {2.2f, 0.3f, 2.2f}, dark, {0.f, 0.15f, 0.f}, {}});
    AddMesh(platform->transform(), "Arm", {PrimitiveType::Box, {3.4f, 0.2f, 0.8f}, yellow, {1.7f, 0.1f, 0.f}, {}});
    Engine::GameObject* droppables = Engine::GameObject::Create("DroppableContainer", &platform->transform());
    droppables->transform().SetLocalPosition({-CRANE_X, 0.2f, 0.f});
    droppables->AddComponent<DroppableContainer>();
    craneObject->AddComponent<Crane>()->SetParts(base, platform, CRANE_SECTION, CRANE_START_HEIGHT, CRANE_SECTION_HEIGHT);
}

Engine::GameObject* BuildWorld() {
    Engine::GameObject* world = Engine::GameObject::Create("World");
    Engine::GameObject* smashables = Engine::GameObject::Create("SmashableContainer", &world->transform());
    smashables->AddComponent<SmashableContainer>()->SetHitVFX(SMASH_DUST_VFX, VFX_KILL_TIME);
    BuildCrane(world->transform());
    Engine::GameObject* trigger = Engine::GameObject::Create("RecordTrigger", &world->transform());
    trigger->transform().SetLocalPosition({0.f, RECORD_TRIGGER_Y, 0.f});
    auto* volume = trigger->AddComponent<Engine::BoxCollider>();
    volume->SetSize({3.f, 0.4f, 3.f});
    volume->SetIsTrigger(true);
    return world;
}

Engine::GameObject* BuildManagers() {
    Engine::GameObject* managers = Engine::GameObject::Create("Managers");
    managers->AddComponent<ObjectManager>()->SetRecords(DroppableRecords(), SmashableRecords(), ChestRecord());
    managers->AddComponent<UpgradeManager>();
    managers->AddComponent<SimpleBank>();
    return managers;
}

void BuildMainScene() {
    BuildLook();
    Engine::GameObject* startUp = Engine::GameObject::Create("Bootstrap");
    auto* saveData = startUp->AddComponent<ProjectSaveDataInterface>();
    auto* coreUI = startUp->AddComponent<ZDCore::CoreUIInterface>();
    auto* backend = startUp->AddComponent<ZDServer::Server::ServerInterface>();
    backend->forceUpgradePopUpPath = ZDServer::UI::PopupForceUpgrade::PATH;
    backend->clientABTestsPath = "Configs/ClientABTests";
    auto* settings = startUp->AddComponent<ZDGameSettings::GameSettingsInterface>(SettingsDocument::ShippedOrOverride());
    settings->SetKeepsShippedSettings(SettingsDocument::HasOverride());
    auto* audio = startUp->AddComponent<ZDAudio::AudioInterface>();
    ConfigureAudio(*audio);
    auto* rating = startUp->AddComponent<ZDRating::Rating::RatingInterface>();
    rating->SetRatingPopUpPath(GameScreens::RATE_POPUP_PATH);
    auto* consent = startUp->AddComponent<ZDGDPR::GDPR::GDPRInterface>();
    consent->SetGDPRData(ConsentTexts());
    consent->SetGDPRPopUpPath(GameScreens::GDPR_POPUP_PATH);
    auto* promotions = startUp->AddComponent<ZDCrossPromotion::CrossPromotion::CrossPromotionInterface>();
    promotions->SetTemplatePaths(GameScreens::PROMO_AMBIENT_PATH, GameScreens::PROMO_INTERSTITIAL_PATH,
                                 GameScreens::PROMO_BANNER_PATH);

    BuildCameras();
    Engine::Canvas* canvas = BuildCanvas();
    coreUI->SetCanvas(canvas);
    BuildFloor();

    Engine::GameObject* world = BuildWorld();
    GameScreens::BuildStaging(*world);  // camera controller, action replay, ambience
    Engine::GameObject* managers = BuildManagers();
    Engine::GameObject* game = Engine::GameObject::Create("Game");
    game->AddComponent<GameManager>()->SetCanvas(canvas);
    game->AddComponent<GameMusic>();
    for (Engine::GameObject* group : {world, managers, game}) group->SetActive(false);
    Engine::GameObject* coins = GameScreens::BuildCoinFlight(canvas->gameObject().transform());

    ZDCore::Bootstrap::Configuration config;
    config.saveDataInterface = saveData;
    config.coreUIInterface = coreUI;
    config.serverInterface = backend;
    config.gameSettingsInterface = settings;
    config.audioInterface = audio;
    config.ratingInterface = rating;
    config.gdprInterface = consent;
    config.crossPromotionInterface = promotions;
    config.sceneExecutionOrder = {world, managers, game, coins};
    startUp->AddComponent<ZDCore::Bootstrap>(std::move(config));
}

}  // namespace

void RegisterMainScene() { Engine::SceneManager::RegisterScene(MAIN_SCENE, BuildMainScene); }

}  // namespace GameContent
