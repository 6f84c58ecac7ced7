#pragma once
// MonoSingleton<T>: base of the game's single-instance scene components (game manager, object manager,
// bank, screen manager, ...). T derives from MonoSingleton<T>.
//
//  - Coming alive (Awake): the first instance records itself; a later one destroys itself (the component
//    only) and stops. Then, once per type, the object is marked to survive scene loads and Init() runs.
//  - Instance(): the recorded instance; else the first T in the world; else a new object named after the
//    type with a T on it (IsTemporaryInstance() then answers true). Init() has run before it returns.
//  - The app quitting clears the recorded instance.
// A T that overrides Awake or OnApplicationQuit must call MonoSingleton<T>'s first; after Awake, a
// duplicate is pending destroy (IsPendingDestroy()) and should return at once.
// Main thread only; Instance() creates lazily without locking.
#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace ZDCore {

/// Single-instance component base. Ownership: owned by its object; the static record is a weak handle.
template <class T>
class MonoSingleton : public Engine::Component {
public:
    /// The instance (found or created on demand); Init() has run on it.
    static T* Instance() {
        T* instance = s_instance.Get();
        if (instance == nullptr || instance->IsPendingDestroy()) {
            instance = Engine::FindObjectOfType<T>();
            if (instance == nullptr) {
                Engine::GameObject* object = Engine::GameObject::Create(TypeName());
                isTemporaryInstance = true;
                instance = object->AddComponent<T>();
            }
            s_instance = instance;
        }
        static_cast<MonoSingleton<T>*>(instance)->InitialiseOnce();
        return instance;
    }
    /// True while an instance is recorded.
    static bool HasInstance() { return s_instance.Get() != nullptr; }
    /// True when the instance had to be created by Instance().
    static bool IsTemporaryInstance() { return isTemporaryInstance; }

    /// Whether the instance is meant to survive scene loads (the base answers false).
    virtual bool PerisistBetweenScenes() const { return false; }
    /// One-time set-up of the type's instance (empty in the base).
    virtual void Init() {}

    /// Records the first instance, removes later ones, then initialises once.
    void Awake() override {
        T* self = static_cast<T*>(this);
        T* recorded = s_instance.Get();
        if (recorded == nullptr || recorded->IsPendingDestroy()) {
            s_instance = self;
        } else if (recorded != self) {
            Engine::Destroy(this);
            return;
        }
        InitialiseOnce();
    }
    /// Clears the recorded instance.
    void OnApplicationQuit() override { s_instance.Reset(); }

    /// Forgets the instance and the initialised flag (tests that build a fresh world per case).
    static void ResetForTests() {
        s_instance.Reset();
        s_isInitialized = false;
        isTemporaryInstance = false;
    }

protected:
    MonoSingleton() = default;

private:
    void InitialiseOnce() {
        if (s_isInitialized) return;
        Engine::DontDestroyOnLoad(&gameObject());
        s_isInitialized = true;
        Init();
    }

    static std::string TypeName() {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string name = (status == 0 && demangled) ? demangled : typeid(T).name();
        std::free(demangled);
        // the class's own name, as the object is known in the scene ("ns::GameManager" -> "GameManager")
        if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
        return name;
    }

    static inline Engine::WeakRef<T> s_instance;
    static inline bool s_isInitialized = false;
    static inline bool isTemporaryInstance = false;
};

}  // namespace ZDCore
