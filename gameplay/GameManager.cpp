/*
 * Sets up the game scene and refreshes it between drops. Init finds the containers that Start then
 * fills, so Init has to run first. During a drop, two flags record that it has been counted and
 * whether the last hit destroyed the object; the restart clears them and chooses between a full
 * set-up and a new droppable alone.
 */
#include "gameplay/GameManager.h"

#include "core/Zandor.h"
#include "core/ui/ScreenManager.h"
#include "engine/SceneManager.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "gameplay/BucketGameplay.h"
#include "gameplay/DroppableContainer.h"
#include "gameplay/GameScreenManager.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/ObjectManager.h"
#include "gameplay/SmashableContainer.h"

void GameManager::SetCanvas(Engine::Canvas* canvas) { m_canvas = canvas; }

void GameManager::Init() {
    // The canvas goes in before the first push, because screens are created under it.
    ZDCore::ScreenManager::Instance()->SetRootCanvas(m_canvas.Get());
    GameScreenManager::PushScreen(ScreenID::START_SCREEN, false);
    m_dropableContainer = Engine::FindObjectOfType<DroppableContainer>();
    m_smashableContainer = Engine::FindObjectOfType<SmashableContainer>();
    Zandor::EnableBannerAds(true);
    GameplayEvents::GameStarted.Subscribe(this, [this] { OnGameStarted(); });
    GameplayEvents::RestartedGame.Subscribe(this, [this] { OnRestartedGame(); });
    // Each hit overwrites the flag, so the last one decides: a destroying hit followed by one that
    // does not destroy leaves it false.
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool destroyed, Smashable*) { m_objectDestroyed = destroyed; });
    GameplayEvents::DroppableUpgraded.Subscribe(this, [this] { ReplaceDroppable(); });
}

void GameManager::Start() {
    SetUpScene();
    // When the scene does not exist, the load is skipped and the game runs without scenery.
    if (Engine::SceneManager::HasScene(ENVIRONMENT_SCENE)) {
        Engine::SceneManager::LoadSceneAsync(ENVIRONMENT_SCENE, Engine::LoadSceneMode::Additive);
    }
}

void GameManager::OnDestroy() {
    GameplayEvents::GameStarted.Unsubscribe(this);
    GameplayEvents::RestartedGame.Unsubscribe(this);
    GameplayEvents::SmashableHit.Unsubscribe(this);
    GameplayEvents::DroppableUpgraded.Unsubscribe(this);
}

void GameManager::SetUpScene() {
    ObjectManager* objects = ObjectManager::Instance();
    const auto smashable = objects->GetSmashableData();
    // The droppable is made first, so its creation event is raised before the new smashable is
    // set.
    if (DroppableContainer* droppables = m_dropableContainer.Get()) {
        droppables->SetDroppableTemplate(objects->GetDroppableTemplate());
    }
    if (SmashableContainer* smashables = m_smashableContainer.Get()) smashables->SetSmashableTemplate(smashable);
}

void GameManager::ReplaceDroppable() {
    if (DroppableContainer* droppables = m_dropableContainer.Get()) {
        droppables->SetDroppableTemplate(ObjectManager::Instance()->GetDroppableTemplate());
    }
}

void GameManager::OnGameStarted() {
    // The release raises GameStarted a second time within the same drop; the drop is counted and saved once
    // (the managers' own GameStarted steps run before this one, so the save holds them too). The hit saves
    // again a moment later.
    if (m_dropInProgress) return;
    m_dropInProgress = true;
    Zandor::IncrementAndSetInt(BucketGameplay::NUM_DROPS, {}, 1);
    Zandor::Save();
}

void GameManager::OnRestartedGame() {
    m_dropInProgress = false;
    if (m_objectDestroyed) {
        // Cleared so that the next restart keeps the new object unless it has been destroyed as
        // well.
        m_objectDestroyed = false;
        SetUpScene();
    } else {
        ReplaceDroppable();
    }
}
