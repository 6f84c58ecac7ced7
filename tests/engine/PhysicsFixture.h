#pragma once
// A headless App with the physics system installed, helpers that build bodies and colliders, and a probe
// component that records the contact messages its object receives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/EngineFixture.h"

namespace BonkTest {

/// One contact message as a probe saw it.
struct ContactRecord {
    std::string kind;   // "enter", "exit", "trigger-enter", "trigger-exit"
    std::string other;  // name of the other side's object (Collision::gameObject or the other collider's object)
    std::string otherCollider;  // name of the other collider's object
    bool otherHasBody = false;
    float separation = 0.f;     // deepest point (enter only)
    Engine::Vector3 normal;     // at the deepest point
    Engine::Vector3 relativeVelocity;
    int contactCount = 0;
    int frame = 0;
    bool duringStep = false;    // the Bullet world was stepping when the message came
};

/// Records every contact message of its object.
class ContactProbe : public Engine::Component {
public:
    std::vector<ContactRecord> records;
    std::function<void(const Engine::Collision&)> onEnter;

    int Count(const std::string& kind, const std::string& other = "") const {
        int n = 0;
        for (const auto& r : records)
            if (r.kind == kind && (other.empty() || r.other == other)) ++n;
        return n;
    }
    const ContactRecord* First(const std::string& kind, const std::string& other = "") const {
        for (const auto& r : records)
            if (r.kind == kind && (other.empty() || r.other == other)) return &r;
        return nullptr;
    }

    void OnCollisionEnter(const Engine::Collision& c) override {
        records.push_back(Describe("enter", c));
        if (onEnter) onEnter(c);
    }
    void OnCollisionExit(const Engine::Collision& c) override { records.push_back(Describe("exit", c)); }
    void OnTriggerEnter(Engine::Collider& other) override { records.push_back(Trigger("trigger-enter", other)); }
    void OnTriggerExit(Engine::Collider& other) override { records.push_back(Trigger("trigger-exit", other)); }

private:
    static bool Stepping() {
        auto* s = Engine::PhysicsSystem::Current();
        return s && s->world().IsStepping();
    }
    ContactRecord Describe(const char* kind, const Engine::Collision& c) const {
        ContactRecord r;
        r.kind = kind;
        r.other = c.gameObject().name();
        r.otherCollider = c.collider().gameObject().name();
        r.otherHasBody = c.rigidbody() != nullptr;
        r.contactCount = c.contactCount();
        if (c.contactCount() > 0) {
            r.separation = c.GetContact(0).separation;
            r.normal = c.GetContact(0).normal;
        }
        r.relativeVelocity = c.relativeVelocity();
        r.frame = Engine::Time::frameCount();
        r.duringStep = Stepping();
        return r;
    }
    ContactRecord Trigger(const char* kind, Engine::Collider& other) const {
        ContactRecord r;
        r.kind = kind;
        r.other = other.gameObject().name();
        r.otherCollider = r.other;
        r.otherHasBody = other.attachedRigidbody() != nullptr;
        r.frame = Engine::Time::frameCount();
        r.duringStep = Stepping();
        return r;
    }
};

/// How a test object takes part in physics.
enum class Motion { Static, Kinematic, Dynamic };

class PhysicsTest : public EngineTest {
protected:
    PhysicsTest() { Engine::PhysicsSystem::Install(*app); }
    ~PhysicsTest() override { Engine::Physics::SetGravity({0.f, -9.81f, 0.f}); }

    Engine::PhysicsSystem& physics() { return *Engine::PhysicsSystem::Current(); }

    /// A box `size` metres at `position`, static / kinematic / dynamic, optionally a trigger, with a probe.
    Engine::GameObject* Box(const std::string& name, Engine::Vector3 position, Engine::Vector3 size, Motion motion,
                            bool trigger = false) {
        Engine::GameObject* o = Engine::GameObject::Create(name);
        o->transform().SetPosition(position);
        auto* c = o->AddComponent<Engine::BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        if (motion != Motion::Static) o->AddComponent<Engine::Rigidbody>()->SetIsKinematic(motion == Motion::Kinematic);
        o->AddComponent<ContactProbe>();
        return o;
    }
    /// The floor: a static 40×1×40 box whose top is at y = 0.
    Engine::GameObject* Floor() { return Box("Floor", {0.f, -0.5f, 0.f}, {40.f, 1.f, 40.f}, Motion::Static); }

    static ContactProbe& Probe(Engine::GameObject* o) { return *o->GetComponent<ContactProbe>(); }
    static Engine::Rigidbody& Body(Engine::GameObject* o) { return *o->GetComponent<Engine::Rigidbody>(); }

    static bool Finite(Engine::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

}  // namespace BonkTest
