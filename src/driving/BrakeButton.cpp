/*
 * Sets a forward-driving car that has nearly stopped to direction 0 before the base button handles
 * the release.
 */
#include "driving/BrakeButton.h"

#include "vehicle/VehicleController.h"

using namespace engine;

void BrakeButton::OnPointerUp(PointerEventData& eventData) {
    if (auto* car = FindObjectOfType<VehicleController>())
        if (car->driveDirection == 1 && car->speed() <= kStandstillSpeed) car->driveDirection = 0;
    HUDButton::OnPointerUp(eventData);
}
