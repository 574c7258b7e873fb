/*
 * Rates a device by its two memory sizes and turns a rating into a resolution scale; every rating
 * the first function returns has a scale in the second.
 */
#include "core/Quality.h"

int QualityForDevice(platform::DevicePlatform devicePlatform, int systemMemory, int graphicsMemory) {
    if (devicePlatform == platform::DevicePlatform::IOS) {
        if ((systemMemory >= 4096 && graphicsMemory >= 1024) ||
            (systemMemory >= 2048 && graphicsMemory >= 512))
            return 3;
        // One memory below its floor is enough for 1: 8192 with 255 gives 1, with 256 it gives 2.
        if (systemMemory < 1024 || graphicsMemory < 256) return 1;
        return 2;
    }
    if ((systemMemory >= 4096 && graphicsMemory >= 2048) || (systemMemory >= 2048 && graphicsMemory >= 1024))
        return 3;
    if (systemMemory < 1024 || graphicsMemory < 512) return 1;
    return 2;
}

std::optional<float> ResolutionScaleForQuality(int quality) {
    switch (quality) {
        case 1:
            return 0.6f;
        case 2:
            return 0.8f;
        case 3:
            return 1.0f;
        default:
            return std::nullopt;
    }
}
