#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

enum class DevicePlatform : std::int32_t { Desktop = 0, Android = 1, IOS = 2 };

// What the game may ask about the device it runs on. Sizes are in megabytes.
class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    virtual DevicePlatform platform() const = 0;
    virtual int systemMemorySize() const = 0;
    virtual int graphicsMemorySize() const = 0;

    // The service in use: the real device unless a test or the application installed another.
    static std::shared_ptr<DeviceInfo> Current();
    // Installs a service; null goes back to the real device.
    static void Install(std::shared_ptr<DeviceInfo> service);
};

// The machine the game runs on. System memory comes from /proc/meminfo (else the page count);
// graphics memory from the override (SetGraphicsMemoryOverride, else the environment's
// KESTROVA_GRAPHICS_MEMORY_MB), else the video memory the kernel reports for a card, else
// kDefaultGraphicsMemory, the share an integrated graphics chip usually has.
class SystemDeviceInfo final : public DeviceInfo {
public:
    static constexpr int kDefaultGraphicsMemory = 1024;

    struct Sources {
        std::filesystem::path meminfo = "/proc/meminfo";
        std::filesystem::path drm = "/sys/class/drm";  // card*/device/mem_info_vram_total, in bytes
        bool useEnvironment = true;
    };

    SystemDeviceInfo() = default;
    explicit SystemDeviceInfo(Sources sources) : sources_(std::move(sources)) {}

    DevicePlatform platform() const override;
    int systemMemorySize() const override;
    int graphicsMemorySize() const override;

    // What the renderer or the command line knows better than the kernel; nullopt drops it.
    static void SetGraphicsMemoryOverride(std::optional<int> megabytes);

private:
    Sources sources_;
};

// "MemTotal:  16318412 kB" in /proc/meminfo's text, in megabytes; nullopt when absent or broken.
std::optional<int> ParseMemTotalMegabytes(std::string_view meminfo);

}  // namespace platform
