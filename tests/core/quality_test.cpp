/*
 * Runs GameController::AutoCheckQuality against devices of given platform and memory, and checks
 * the quality level it leaves in the player's record. Each DeviceCase row is copied into the
 * device of a new CoreWorld before the controller is asked for, so the check sees that row's
 * figures. A separate test pins the resolution scale that belongs to each level.
 */
#include "core/Quality.h"

#include <gtest/gtest.h>

#include "CoreWorld.h"

using namespace core_test;
using platform::DevicePlatform;

namespace {

struct DeviceCase {
    DevicePlatform devicePlatform;
    int systemMemory;
    int graphicsMemory;
    int quality;
};

std::ostream& operator<<(std::ostream& out, const DeviceCase& c) {
    return out << (c.devicePlatform == DevicePlatform::IOS ? "iOS" : "other") << " " << c.systemMemory << "/"
               << c.graphicsMemory;
}

class AutoQualityTest : public ::testing::TestWithParam<DeviceCase> {};

}  // namespace

TEST_P(AutoQualityTest, PicksTheQualityForTheDevicesMemory) {
    const DeviceCase& c = GetParam();
    CoreWorld w;
    w.device->devicePlatform = c.devicePlatform;
    w.device->systemMemory = c.systemMemory;
    w.device->graphicsMemory = c.graphicsMemory;
    GameController& controller = w.ControllerWith(PlayerModel());

    controller.AutoCheckQuality();

    EXPECT_EQ(controller._player->quality, c.quality);
}

// The weaker of the two memory figures decides. Level 3 takes 2048 of system and 1024 of graphics
// memory, level 2 takes 1024 and 512, and iOS halves the graphics figures. Android with 8192/511
// therefore ends at 1 despite its system memory, while iOS with 2048/512 reaches 3.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, AutoQualityTest,
    ::testing::Values(
        // Every platform but iOS.
        DeviceCase{DevicePlatform::Android, 4096, 2048, 3},
        DeviceCase{DevicePlatform::Android, 4096, 2047, 3},
        DeviceCase{DevicePlatform::Android, 2048, 1024, 3},
        DeviceCase{DevicePlatform::Android, 2047, 1024, 2},
        DeviceCase{DevicePlatform::Android, 2048, 1023, 2},
        DeviceCase{DevicePlatform::Android, 8192, 1023, 2}, DeviceCase{DevicePlatform::Android, 1024, 512, 2},
        DeviceCase{DevicePlatform::Android, 1023, 4096, 1}, DeviceCase{DevicePlatform::Android, 8192, 511, 1},
        DeviceCase{DevicePlatform::Desktop, 3000, 1500, 3}, DeviceCase{DevicePlatform::Desktop, 0, 0, 1},
        // iOS reports less graphics memory for the same class of device.
        DeviceCase{DevicePlatform::IOS, 4096, 1024, 3}, DeviceCase{DevicePlatform::IOS, 2048, 512, 3},
        DeviceCase{DevicePlatform::IOS, 2047, 512, 2}, DeviceCase{DevicePlatform::IOS, 2048, 511, 2},
        DeviceCase{DevicePlatform::IOS, 1024, 256, 2}, DeviceCase{DevicePlatform::IOS, 1023, 2048, 1},
        DeviceCase{DevicePlatform::IOS, 4096, 255, 1}));

// Levels outside 1 to 3, here 0 and 5, have no scale, so a caller has to handle nullopt.
TEST(Quality, ResolutionScaleOfEachLevel) {
    EXPECT_EQ(ResolutionScaleForQuality(1), 0.6f);
    EXPECT_EQ(ResolutionScaleForQuality(2), 0.8f);
    EXPECT_EQ(ResolutionScaleForQuality(3), 1.0f);
    EXPECT_EQ(ResolutionScaleForQuality(0), std::nullopt);
    EXPECT_EQ(ResolutionScaleForQuality(5), std::nullopt);
}
