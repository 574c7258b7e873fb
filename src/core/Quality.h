#pragma once

#include <optional>

#include "platform/DeviceInfo.h"

// The graphics quality (1 low, 2 medium, 3 high) a device gets when the player has not chosen one,
// by its system and graphics memory in megabytes. iPhones and iPads share memory between the two
// and report less graphics memory for the same power, hence their lower bars.
int QualityForDevice(platform::DevicePlatform devicePlatform, int systemMemory, int graphicsMemory);

// The resolution scaling factor of a quality level: 0.6, 0.8 or 1.0; nullopt for any other level.
std::optional<float> ResolutionScaleForQuality(int quality);
