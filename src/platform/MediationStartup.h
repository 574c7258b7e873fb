#pragma once
// Start-up of the ad mediation SDK: its settings resource carries the application key the
// SDK is initialised with. The key is a deployment setting, read from the data folder
// ("Ads/MediationSettings.json", {"androidAppKey": "..."}), never built into the code.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct MediationSettings {
    std::string androidAppKey;
};

class MediationStartup {
public:
    static constexpr std::string_view kSettingsResource = "Ads/MediationSettings";

    // The settings resource, or nothing when it is missing or unreadable.
    static std::optional<MediationSettings> LoadSettings();
    // Initialises the SDK with the key; listeners hear the completion at once.
    static void Init(std::string_view appKey);
    static bool IsInitialized();
    static const std::string& appKey();
    // Called when an initialisation completes (the ad controller listens). Returns an id for
    // RemoveListener.
    static int AddListener(std::function<void()> onInitialized);
    static void RemoveListener(int id);
    static void Reset();
};

}  // namespace platform
