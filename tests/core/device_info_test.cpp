/*
 * Checks how SystemDeviceInfo works out memory sizes in megabytes from files, an override and
 * defaults, and how DeviceInfo swaps the installed service. FakeMachine points the sources at a
 * temporary directory, so a test controls what is found by writing files there, or by leaving them
 * out.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/DeviceInfo.h"
#include "platform/FakeDeviceInfo.h"
#include "support/TestWorld.h"

using platform::SystemDeviceInfo;

namespace {

void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // code under test reads it.
    std::ofstream(path) << text;
}

// A /proc and /sys of our own making, and no environment.
struct FakeMachine {
    // Must stay above sources: members are initialised in declaration order, and sources takes its
    // paths from root.
    testing_support::TempDir root;
    SystemDeviceInfo::Sources sources{root.path() / "meminfo", root.path() / "drm", false};
    // The override is static, so it is cleared even when a test stops early and cannot reach a
    // later one.
    ~FakeMachine() { SystemDeviceInfo::SetGraphicsMemoryOverride(std::nullopt); }
};

}  // namespace

TEST(DeviceInfo, ReadsTotalMemoryFromMeminfo) {
    // Kilobytes are divided by 1024 and cut off, not rounded: 16318412 / 1024 is about 15935.95
    // and gives 15935.
    EXPECT_EQ(platform::ParseMemTotalMegabytes("MemTotal:       16318412 kB\nMemFree:  1 kB\n"), 15935);
    EXPECT_EQ(platform::ParseMemTotalMegabytes("MemFree:  1 kB\nMemTotal: 4194304 kB"), 4096);
    EXPECT_EQ(platform::ParseMemTotalMegabytes("MemFree:  1 kB\n"), std::nullopt);
    EXPECT_EQ(platform::ParseMemTotalMegabytes("MemTotal: lots\n"), std::nullopt);
    // A unit other than kB gives no value, rather than a number off by a factor of 1024.
    EXPECT_EQ(platform::ParseMemTotalMegabytes("MemTotal: 4194304 MB\n"), std::nullopt);
    EXPECT_EQ(platform::ParseMemTotalMegabytes(""), std::nullopt);
}

TEST(DeviceInfo, SystemMemoryComesFromTheMeminfoFile) {
    FakeMachine machine;
    Write(machine.sources.meminfo, "MemTotal:  3145728 kB\n");
    EXPECT_EQ(SystemDeviceInfo(machine.sources).systemMemorySize(), 3072);
}

TEST(DeviceInfo, WithoutMeminfoTheSystemStillReportsSomeMemory) {
    FakeMachine machine;  // no meminfo file written
    EXPECT_GT(SystemDeviceInfo(machine.sources).systemMemorySize(), 0);
}

TEST(DeviceInfo, GraphicsMemoryPrefersTheOverrideThenTheCardsThenTheDefault) {
    FakeMachine machine;
    // Built before any card file exists, yet it reports them below, so the files are read on each
    // call and not at construction.
    const SystemDeviceInfo device(machine.sources);
    EXPECT_EQ(device.graphicsMemorySize(), SystemDeviceInfo::kDefaultGraphicsMemory);

    Write(machine.root.path() / "drm/card0/device/mem_info_vram_total", "2147483648\n");
    Write(machine.root.path() / "drm/card1/device/mem_info_vram_total", "8589934592\n");
    // These files hold bytes: the two cards come to 2048 and 8192 MB, and the larger one wins.
    // This entry names a connector of card1, and if it were counted as a card its huge value would
    // win.
    Write(machine.root.path() / "drm/card1-HDMI-A-1/device/mem_info_vram_total", "99999999999999\n");
    EXPECT_EQ(device.graphicsMemorySize(), 8192);

    SystemDeviceInfo::SetGraphicsMemoryOverride(512);
    EXPECT_EQ(device.graphicsMemorySize(), 512);
    SystemDeviceInfo::SetGraphicsMemoryOverride(std::nullopt);
    EXPECT_EQ(device.graphicsMemorySize(), 8192);
}

TEST(DeviceInfo, AnInstalledServiceAnswersUntilRemoved) {
    auto fake = std::make_shared<platform::FakeDeviceInfo>();
    fake->systemMemory = 777;
    platform::DeviceInfo::Install(fake);
    EXPECT_EQ(platform::DeviceInfo::Current()->systemMemorySize(), 777);
    // Installing null brings the system implementation back, which also keeps the fake from
    // reaching later tests.
    platform::DeviceInfo::Install(nullptr);
    EXPECT_NE(dynamic_cast<SystemDeviceInfo*>(platform::DeviceInfo::Current().get()), nullptr);
}
