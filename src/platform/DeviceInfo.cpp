/*
 * Reports the platform and memory sizes of the device through a service that can be replaced.
 * SystemDeviceInfo asks its sources in order and takes the first usable answer; the parsing
 * helpers return nullopt to pass the question on to the next source. Results are whole megabytes,
 * rounded down and clamped to what an int holds.
 */
#include "platform/DeviceInfo.h"

#include <unistd.h>
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>

namespace platform {

namespace {

std::mutex& ServiceMutex() {
    static std::mutex m;
    return m;
}

// Callers must hold ServiceMutex() while they use the returned reference.
std::shared_ptr<DeviceInfo>& Installed() {
    static std::shared_ptr<DeviceInfo> service;
    return service;
}

// -1 while no override is set.
std::atomic<int> graphicsOverride{-1};

// Skips leading blanks, which from_chars does not do itself, and ignores whatever follows the
// digits: "  16318412 kB" gives 16318412. Negative numbers, text without digits and values beyond
// 64 bits give nullopt.
std::optional<std::int64_t> ParseWhole(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return std::nullopt;
    text.remove_prefix(first);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data() || value < 0) return std::nullopt;
    return value;
}

int ClampMegabytes(std::int64_t megabytes) {
    return static_cast<int>(std::clamp<std::int64_t>(megabytes, 0, INT32_MAX));
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The largest video memory any card reports (amdgpu and a few others publish it).
std::optional<int> KernelVideoMemory(const std::filesystem::path& drm) {
    // With an error code, a directory that cannot be opened yields an empty loop instead of an
    // exception.
    std::error_code ec;
    std::optional<int> largest;
    for (const auto& card : std::filesystem::directory_iterator(drm, ec)) {
        const std::string name = card.path().filename().string();
        // "card0" passes, while "card0-HDMI-A-1" is dropped for its dash and "renderD128" for its
        // prefix.
        if (name.rfind("card", 0) != 0 || name.find('-') != std::string::npos) continue;  // skip connectors
        const auto text = ReadFile(card.path() / "device" / "mem_info_vram_total");
        if (!text) continue;
        // A count of zero is ignored, so it cannot stand in for a real size; 8589934592 bytes
        // become 8192.
        if (const auto bytes = ParseWhole(*text); bytes && *bytes > 0) {
            const int megabytes = ClampMegabytes(*bytes / (1024 * 1024));
            largest = std::max(largest.value_or(0), megabytes);
        }
    }
    return largest;
}

}  // namespace

// Callers share ownership, so a service they hold stays valid after Install replaces it.
std::shared_ptr<DeviceInfo> DeviceInfo::Current() {
    std::lock_guard lock(ServiceMutex());
    std::shared_ptr<DeviceInfo>& service = Installed();
    if (!service) service = std::make_shared<SystemDeviceInfo>();
    return service;
}

void DeviceInfo::Install(std::shared_ptr<DeviceInfo> service) {
    std::lock_guard lock(ServiceMutex());
    Installed() = std::move(service);
}

// Scans line by line, accepting a last line without a newline. "MemTotal:  16318412 kB" gives
// 16318412 / 1024 = 15935.
std::optional<int> ParseMemTotalMegabytes(std::string_view meminfo) {
    std::size_t lineStart = 0;
    while (lineStart < meminfo.size()) {
        std::size_t lineEnd = meminfo.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = meminfo.size();
        std::string_view line = meminfo.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        constexpr std::string_view label = "MemTotal:";
        if (line.substr(0, label.size()) != label) continue;
        line.remove_prefix(label.size());
        const auto kilobytes = ParseWhole(line);
        // A MemTotal line without a readable number ends the search, and the caller falls back to
        // the page count.
        if (!kilobytes) return std::nullopt;
        const auto unit = line.find_first_not_of(" \t0123456789");
        // The kernel has always written kB; a line in any other unit is not one we understand.
        if (unit == std::string_view::npos || line.substr(unit, 2) != "kB") return std::nullopt;
        return ClampMegabytes(*kilobytes / 1024);
    }
    return std::nullopt;
}

// Decided at compile time. macOS also defines __APPLE__, but TARGET_OS_IPHONE is 0 there, so it
// counts as Desktop.
DevicePlatform SystemDeviceInfo::platform() const {
#if defined(__ANDROID__)
    return DevicePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return DevicePlatform::IOS;
#else
    return DevicePlatform::Desktop;
#endif
}

int SystemDeviceInfo::systemMemorySize() const {
    if (const auto text = ReadFile(sources_.meminfo)) {
        if (const auto megabytes = ParseMemTotalMegabytes(*text)) return *megabytes;
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 when it cannot answer; the size is then reported as 0.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, since the byte count can exceed a 32-bit long. 4194304 pages of
    // 4096 bytes give 16384.
    return ClampMegabytes(static_cast<std::int64_t>(pages) * pageSize / (1024 * 1024));
}

int SystemDeviceInfo::graphicsMemorySize() const {
    // Zero is a valid override; only a negative value means none is set.
    if (const int forced = graphicsOverride.load(); forced >= 0) return forced;
    if (sources_.useEnvironment) {
        if (const char* env = std::getenv("KESTROVA_GRAPHICS_MEMORY_MB")) {
            // A variable that does not start with a whole number is passed over, and the kernel is
            // asked next.
            if (const auto megabytes = ParseWhole(env)) return ClampMegabytes(*megabytes);
        }
    }
    if (const auto megabytes = KernelVideoMemory(sources_.drm)) return *megabytes;
    return kDefaultGraphicsMemory;
}

void SystemDeviceInfo::SetGraphicsMemoryOverride(std::optional<int> megabytes) {
    // Negative sizes become 0, because -1 is reserved for "no override".
    graphicsOverride.store(megabytes ? std::max(*megabytes, 0) : -1);
}

}  // namespace platform
