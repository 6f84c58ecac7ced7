/*
 * Publishes the audio manager only after Run has initialised it; the Umbrella gets a raw pointer
 * while this step keeps ownership.
 */
#include "audio/AudioStartUp.h"

#include "audio/AudioInterface.h"
#include "audio/AudioManager.h"
#include "core/Bootstrap.h"
#include "core/Umbrella.h"

namespace ZDAudio {

AudioStartUp::AudioStartUp() = default;
// Defined here, where AudioManager is a complete type, as deleting it through the unique_ptr
// requires.
AudioStartUp::~AudioStartUp() = default;

void AudioStartUp::Run(ZDCore::Bootstrap& bootstrap) {
    m_audioManager = std::make_unique<AudioManager>();
    m_audioManager->Initialise(bootstrap.GetConfiguration().audioInterface);
    ZDCore::Umbrella::Instance().InitialiseAudioUmbrella(m_audioManager.get());
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({AudioStartUp::NAME, ZDCore::StartUpPlace::AUDIO, ZDCore::PausePlace::NONE,
               [] { return std::make_unique<AudioStartUp>(); }});
}

}  // namespace ZDAudio
