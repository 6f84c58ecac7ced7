#include "platform/HapticDevice.h"

#include <SDL.h>

namespace Platform {
namespace {

SDL_GameController* g_controller = nullptr;
bool g_subsystemUp = false;
std::function<void(unsigned short, unsigned short, unsigned int)> g_recorder;

}  // namespace

bool HapticDevice::Open() {
    if (g_recorder || g_controller != nullptr) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (!g_subsystemUp) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        g_subsystemUp = true;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* pad = SDL_GameControllerOpen(i);
        if (pad == nullptr) continue;
        if (SDL_GameControllerHasRumble(pad)) {
            g_controller = pad;
            return true;
        }
        SDL_GameControllerClose(pad);
    }
    return false;
}

bool HapticDevice::Available() { return g_recorder || g_controller != nullptr; }

void HapticDevice::Pulse(unsigned short low, unsigned short high, unsigned int milliseconds) {
    if (g_recorder) {
        g_recorder(low, high, milliseconds);
        return;
    }
    if (g_controller != nullptr) SDL_GameControllerRumble(g_controller, low, high, milliseconds);
}

void HapticDevice::Close() {
    if (g_controller != nullptr) SDL_GameControllerClose(g_controller);
    g_controller = nullptr;
    if (g_subsystemUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_subsystemUp = false;
}

void HapticDevice::SetRecorderForTests(std::function<void(unsigned short, unsigned short, unsigned int)> recorder) {
    g_recorder = std::move(recorder);
}

}  // namespace Platform
