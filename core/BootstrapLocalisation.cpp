// The start-up step of the localisation service: the text manager, its language chosen from the device
// (the device-settings step ran before), and the Localisation slot of the Umbrella.
#include "core/Bootstrap.h"
#include "core/Umbrella.h"
#include "localisation/TextManager.h"

namespace ZDCore {

void Bootstrap::CreateTextManager() {
    m_textManager = std::make_unique<ZDLocalisation::TextManager>();
    m_textManager->Initialise();
    Umbrella::Instance().InitialiseLocalisationUmbrella(m_textManager.get());
}

}  // namespace ZDCore
