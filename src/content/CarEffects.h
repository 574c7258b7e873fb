#pragma once
// What every car template carries besides its body and wheels: nitro flames with their sounds,
// rear-wheel dust, the accident blast, the wheel trigger for skids, the brake-light blinker
// and the blob shadow under it.

#include "engine/Object.h"
#include "vehicle/VehicleConfig.h"

namespace content {

void BuildCarEffects(engine::GameObject& root, const engine::VehicleSettings& settings);

// The synthesised sounds of the car effects ("NitroBurst", "NitroLoop", "Explosion"); a clip
// already registered under a name is kept.
void RegisterCarEffectSounds();

}  // namespace content
