/*
 * Keeps the list of platform drivers and runs the input step of each frame.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/input/Input.h"

namespace Engine {

InputSystem::InputSystem() { Input::Reset(); }

void InputSystem::AddDriver(InputDriver* driver) {
    if (driver != nullptr) m_drivers.push_back(driver);
}

void InputSystem::RemoveDriver(InputDriver* driver) {
    m_drivers.erase(std::remove(m_drivers.begin(), m_drivers.end(), driver), m_drivers.end());
}

void InputSystem::PollInput() {
    // Pumping comes first so that events queued at offset 0 can be applied this frame.
    for (InputDriver* driver : m_drivers) driver->Pump();
    Input::BeginFrame();
}

}  // namespace Engine
