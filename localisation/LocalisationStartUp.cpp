/*
 * Registers a start-up step that builds the text manager, initialises it and only then hands the
 * Umbrella a raw pointer, while the step keeps ownership.
 */
#include "localisation/LocalisationStartUp.h"

#include "core/Umbrella.h"
#include "localisation/TextManager.h"

namespace ZDLocalisation {

LocalisationStartUp::LocalisationStartUp() = default;
// Defined here because destroying the unique_ptr needs the complete TextManager, which the header
// only forward-declares.
LocalisationStartUp::~LocalisationStartUp() = default;

void LocalisationStartUp::Run(ZDCore::Bootstrap&) {
    m_textManager = std::make_unique<TextManager>();
    m_textManager->Initialise();
    ZDCore::Umbrella::Instance().InitialiseLocalisationUmbrella(m_textManager.get());
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({LocalisationStartUp::NAME, ZDCore::StartUpPlace::LOCALISATION, ZDCore::PausePlace::NONE,
               [] { return std::make_unique<LocalisationStartUp>(); }});
}

}  // namespace ZDLocalisation
