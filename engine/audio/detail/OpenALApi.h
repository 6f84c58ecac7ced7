#pragma once
// OpenALApi: the OpenAL Soft functions the audio system calls, handed over by the audio module
// (libbonk_openal.so, OpenALModule.cpp). The module is linked against OpenAL Soft; the program is not, so a
// run that never opens a sound device (or the loopback device) never loads OpenAL Soft and the sound
// libraries it brings. The list is written once, BONK_OPENAL_FUNCTIONS, for the table and for the module
// that fills it.
#define AL_ALEXT_PROTOTYPES 1  // the loopback and pause extensions are exported by OpenAL Soft itself
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#define BONK_OPENAL_FUNCTIONS(X)                                                                         \
    X(alcOpenDevice) X(alcLoopbackOpenDeviceSOFT) X(alcIsRenderFormatSupportedSOFT) X(alcCloseDevice)   \
    X(alcCreateContext) X(alcMakeContextCurrent) X(alcDestroyContext) X(alcRenderSamplesSOFT)           \
    X(alcDevicePauseSOFT) X(alcDeviceResumeSOFT) X(alGetError) X(alGenBuffers) X(alBufferData)          \
    X(alDeleteBuffers) X(alGenSources) X(alDeleteSources) X(alDistanceModel) X(alSourcePlay)            \
    X(alSourceStop) X(alSourcei) X(alSourcef) X(alSource3f)

namespace Engine::detail {

/// The OpenAL Soft entry points, by their own names. Filled once by the module; immutable after.
struct OpenALApi {
#define BONK_OPENAL_MEMBER(name) decltype(&::name) name = nullptr;
    BONK_OPENAL_FUNCTIONS(BONK_OPENAL_MEMBER)
#undef BONK_OPENAL_MEMBER
};

/// The module's entry point ("BonkOpenALApi"): the table, valid for the process.
using OpenALApiFn = const OpenALApi* (*)();

}  // namespace Engine::detail
