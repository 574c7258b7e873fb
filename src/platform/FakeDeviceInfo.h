#pragma once

#include "platform/DeviceInfo.h"

namespace platform {

// A device whose answers a test sets, and which counts how often it was asked.
class FakeDeviceInfo final : public DeviceInfo {
public:
    DevicePlatform devicePlatform = DevicePlatform::Desktop;
    int systemMemory = 4096;
    int graphicsMemory = 2048;
    mutable int memoryQueries = 0;

    DevicePlatform platform() const override { return devicePlatform; }
    int systemMemorySize() const override {
        ++memoryQueries;
        return systemMemory;
    }
    int graphicsMemorySize() const override {
        ++memoryQueries;
        return graphicsMemory;
    }
};

}  // namespace platform
