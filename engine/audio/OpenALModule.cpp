// The audio module (libbonk_openal.so): hands the audio system the OpenAL Soft functions it calls
// (detail/OpenALApi.h). Loaded when the first device is opened.
#include "engine/audio/detail/OpenALApi.h"

/// The module's one entry point, looked up by the audio system when it opens a device.
extern "C" __attribute__((visibility("default"))) const Engine::detail::OpenALApi* BonkOpenALApi() {
    static const Engine::detail::OpenALApi api = [] {
        Engine::detail::OpenALApi table;
#define BONK_OPENAL_FILL(name) table.name = &::name;
        BONK_OPENAL_FUNCTIONS(BONK_OPENAL_FILL)
#undef BONK_OPENAL_FILL
        return table;
    }();
    return &api;
}
