#pragma once
// GameplayEvents: the event hub of the drop-and-smash loop. Every gameplay component talks to the others
// through these static events; none holds a pointer to another for that purpose.
//
//   GameplayEvents::GameStarted.Subscribe(this, [this] { OnGameStarted(); });   // when it comes alive
//   GameplayEvents::GameStarted.Unsubscribe(this);                              // when it is destroyed
//   GameplayEvents::SendGameStartedEvent();
//
// One loop of the game, with the events raised on the way:
//   start tap → GameStarted → (drop animation) release: DropableCreated(body), GameStarted again →
//   record trigger: ActionReplayRecording → contact: SmashableHit(destroyed, smashable), later contacts
//   SmashableHitAgain → destroyed: ActionReplayStarted … ActionReplayFinished → money routine → popup →
//   RestartedGame. A finisher drop replaces the tap with FinisherPressed and raises GameStarted once.
//
// Subscriptions follow core/Event.h: compare-and-swap lists, identified by owner, snapshot dispatch in
// subscription order, nothing happens without subscribers. Main thread.
#include <functional>

#include "core/Event.h"

namespace Engine {
class GameObject;
}
class Smashable;

/// The loop's static events (no state besides the subscriber lists).
class GameplayEvents {
public:
    /// Handler of the events without arguments.
    using BasicDelegate = std::function<void()>;

    /// The drop started: the start tap, and the character's release.
    static inline ZDCore::Event<> GameStarted;
    /// A droppable was created (container) or released (the character's physics body object).
    static inline ZDCore::Event<Engine::GameObject*> DropableCreated;
    /// The smashable took its damaging hit of this drop; `destroyed` when its health reached zero.
    static inline ZDCore::Event<bool, Smashable*> SmashableHit;
    /// A contact after the damaging hit (or a replayed impact).
    static inline ZDCore::Event<> SmashableHitAgain;
    /// A power upgrade swapped the droppable (the game manager replaces it in the scene).
    static inline ZDCore::Event<> DroppableUpgraded;
    /// The start screen introduces an object.
    static inline ZDCore::Event<> NewObject;
    /// The camera has risen to the crane top.
    static inline ZDCore::Event<> CameraLerpedUp;
    /// The action replay recorded the falling droppable.
    static inline ZDCore::Event<> ActionReplayRecording;
    /// The action replay started replaying.
    static inline ZDCore::Event<> ActionReplayStarted;
    /// The action replay finished.
    static inline ZDCore::Event<> ActionReplayFinished;
    /// The finisher (elbow drop) was started.
    static inline ZDCore::Event<> FinisherPressed;
    /// The finisher's tutorial is showing.
    static inline ZDCore::Event<> FinisherTutorialActive;
    /// The offline-earnings popup opened.
    static inline ZDCore::Event<> OfflineEarningsOpened;
    /// The offline-earnings popup closed.
    static inline ZDCore::Event<> OfflineEarningsClosed;
    /// The forced-upgrade tutorial is showing.
    static inline ZDCore::Event<> ForceUpgradeFTUEShowing;
    /// The reward popup closed: the scene resets for the next drop.
    static inline ZDCore::Event<> RestartedGame;

    /// Raises GameStarted.
    static void SendGameStartedEvent() { GameStarted.Raise(); }
    /// Raises DropableCreated with the droppable's object.
    static void SendDropableCreatedEvent(Engine::GameObject* droppable) { DropableCreated.Raise(droppable); }
    /// Raises SmashableHit.
    static void SendSmashableHitEvent(bool destroyed, Smashable* smashable) { SmashableHit.Raise(destroyed, smashable); }
    /// Raises SmashableHitAgain.
    static void SendSmashableHitAgain() { SmashableHitAgain.Raise(); }
    /// Raises DroppableUpgraded.
    static void SendDroppableUpgraded() { DroppableUpgraded.Raise(); }
    /// Raises NewObject.
    static void SendNewObjectEvent() { NewObject.Raise(); }
    /// Raises CameraLerpedUp.
    static void SendCameraLerpedUpEvent() { CameraLerpedUp.Raise(); }
    /// Raises ActionReplayRecording.
    static void SendActionReplayRecordingEvent() { ActionReplayRecording.Raise(); }
    /// Raises ActionReplayStarted.
    static void SendActionReplayStartedEvent() { ActionReplayStarted.Raise(); }
    /// Raises ActionReplayFinished.
    static void SendActionReplayFinishedEvent() { ActionReplayFinished.Raise(); }
    /// Raises FinisherPressed.
    static void SendFinisherPressedEvent() { FinisherPressed.Raise(); }
    /// Raises FinisherTutorialActive.
    static void SendFinisherTutorialActiveEvent() { FinisherTutorialActive.Raise(); }
    /// Raises OfflineEarningsOpened.
    static void SendOfflineEarningsOpened() { OfflineEarningsOpened.Raise(); }
    /// Raises OfflineEarningsClosed.
    static void SendOfflineEarningsClosed() { OfflineEarningsClosed.Raise(); }
    /// Raises ForceUpgradeFTUEShowing.
    static void SendForceUpgradeFTUEShowing() { ForceUpgradeFTUEShowing.Raise(); }
    /// Raises RestartedGame.
    static void SendRestartGameEvent() { RestartedGame.Raise(); }

    /// Removes every subscription of every gameplay event (tests that build a fresh world per case).
    static void ClearAllForTests() {
        GameStarted.Clear();
        DropableCreated.Clear();
        SmashableHit.Clear();
        SmashableHitAgain.Clear();
        DroppableUpgraded.Clear();
        NewObject.Clear();
        CameraLerpedUp.Clear();
        ActionReplayRecording.Clear();
        ActionReplayStarted.Clear();
        ActionReplayFinished.Clear();
        FinisherPressed.Clear();
        FinisherTutorialActive.Clear();
        OfflineEarningsOpened.Clear();
        OfflineEarningsClosed.Clear();
        ForceUpgradeFTUEShowing.Clear();
        RestartedGame.Clear();
    }
};
