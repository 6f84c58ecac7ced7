/*
 * Finds a game controller that can rumble, keeps it open and sends pulses to it. SDL's functions
 * are looked up at run time, and Open fails until SDL's video is running. Pulse reaches hardware
 * only after a successful Open; Close releases the pad, and Open can then search again. A
 * recorder, when set, takes the pad's place in Open, Available and Pulse, while Close still acts
 * on the hardware.
 */
#include "platform/HapticDevice.h"

#include <SDL.h>
#include <dlfcn.h>

#include <type_traits>

namespace Platform {
namespace {

// SDL is the window's library, loaded with the GL renderer module only when a window opens; the pads are
// reached through the copy that is already loaded, never by loading SDL here.
struct Sdl {
    // decltype takes the signatures from SDL.h without using the functions, so these fields create
    // no link-time reference to SDL.
    decltype(&SDL_WasInit) WasInit = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_NumJoysticks) NumJoysticks = nullptr;
    decltype(&SDL_IsGameController) IsGameController = nullptr;
    decltype(&SDL_GameControllerOpen) GameControllerOpen = nullptr;
    decltype(&SDL_GameControllerHasRumble) GameControllerHasRumble = nullptr;
    decltype(&SDL_GameControllerClose) GameControllerClose = nullptr;
    decltype(&SDL_GameControllerRumble) GameControllerRumble = nullptr;
};

/// SDL's functions when the process has SDL loaded, else nullptr.
const Sdl* LoadedSdl() {
    static Sdl sdl;
    static bool found = false;
    if (found) return &sdl;
    // RTLD_NOLOAD gives a handle only for a library that is already loaded. A miss is not
    // remembered, so a call made too early does not stop a later one from succeeding.
    void* handle = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr) return nullptr;
    // Casts each symbol to its field's own type. The chain below stops at the first missing symbol
    // and found stays false, so callers never get a partly filled table.
    auto get = [handle](auto& fn, const char* name) { fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name)); return fn != nullptr; };
    found = get(sdl.WasInit, "SDL_WasInit") && get(sdl.InitSubSystem, "SDL_InitSubSystem") &&
            get(sdl.QuitSubSystem, "SDL_QuitSubSystem") && get(sdl.NumJoysticks, "SDL_NumJoysticks") &&
            get(sdl.IsGameController, "SDL_IsGameController") && get(sdl.GameControllerOpen, "SDL_GameControllerOpen") &&
            get(sdl.GameControllerHasRumble, "SDL_GameControllerHasRumble") &&
            get(sdl.GameControllerClose, "SDL_GameControllerClose") && get(sdl.GameControllerRumble, "SDL_GameControllerRumble");
    // The handle stays: SDL stays loaded for the process (the GL module never unloads) anyway.
    return found ? &sdl : nullptr;
}

SDL_GameController* g_controller = nullptr;
// True while the controller subsystem is held from here. SDL counts starts per subsystem, so each
// start needs exactly one matching quit.
bool g_subsystemUp = false;
std::function<void(unsigned short, unsigned short, unsigned int)> g_recorder;

}  // namespace

bool HapticDevice::Open() {
    // With a recorder set, this succeeds before SDL is touched; with a pad already open, it does
    // not search again.
    if (g_recorder || g_controller != nullptr) return true;
    const Sdl* sdl = LoadedSdl();
    if (sdl == nullptr || sdl->WasInit(SDL_INIT_VIDEO) == 0) return false;
    // The flag stays set after a search that finds no pad, so repeated Open calls do not raise
    // SDL's count each time.
    if (!g_subsystemUp) {
        if (sdl->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        g_subsystemUp = true;
    }
    for (int i = 0; i < sdl->NumJoysticks(); ++i) {
        if (!sdl->IsGameController(i)) continue;
        SDL_GameController* pad = sdl->GameControllerOpen(i);
        if (pad == nullptr) continue;
        if (sdl->GameControllerHasRumble(pad)) {
            g_controller = pad;
            return true;
        }
        // A pad that cannot rumble is closed before the next index is tried, so only the one kept
        // in g_controller stays open.
        sdl->GameControllerClose(pad);
    }
    return false;
}

bool HapticDevice::Available() { return g_recorder || g_controller != nullptr; }

void HapticDevice::Pulse(unsigned short low, unsigned short high, unsigned int milliseconds) {
    if (g_recorder) {
        g_recorder(low, high, milliseconds);
        return;
    }
    // A non-null controller means Open had found SDL, and LoadedSdl remembers that success, so its
    // result needs no null check here.
    if (g_controller != nullptr) LoadedSdl()->GameControllerRumble(g_controller, low, high, milliseconds);
}

void HapticDevice::Close() {
    // The pad is closed before its subsystem is shut down. Clearing both variables makes a second
    // Close do nothing.
    if (g_controller != nullptr) LoadedSdl()->GameControllerClose(g_controller);
    g_controller = nullptr;
    if (g_subsystemUp) LoadedSdl()->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_subsystemUp = false;
}

void HapticDevice::SetRecorderForTests(std::function<void(unsigned short, unsigned short, unsigned int)> recorder) {
    g_recorder = std::move(recorder);
}

}  // namespace Platform
