/*
 * Loads the mediation settings and starts the SDK, keeping the key, the started flag and the
 * listeners in file-level state. None of it is locked, so calls must not overlap across threads.
 */
#include "platform/MediationStartup.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "engine/Resources.h"
#include "platform/AdNetwork.h"

namespace platform {

namespace {
bool initialized = false;
std::string key;
int nextId = 0;
std::vector<std::pair<int, std::function<void()>>> listeners;
}  // namespace

std::optional<MediationSettings> MediationStartup::LoadSettings() {
    auto text = engine::Resources::LoadText(kSettingsResource);
    if (!text) return std::nullopt;
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    // Also covers malformed text, which parses to a discarded value rather than an object.
    if (!doc.is_object()) return std::nullopt;
    MediationSettings settings;
    if (auto it = doc.find("androidAppKey"); it != doc.end() && it->is_string()) settings.androidAppKey = it->get<std::string>();
    return settings;
}

void MediationStartup::Init(std::string_view appKey) {
    initialized = true;
    key = std::string(appKey);
    AdNetworks::Mediation().Initialize();
    // Iterates over a copy, so a listener may add or remove listeners; one removed during the
    // round is still called in it.
    auto copy = listeners;
    for (auto& [id, f] : copy) f();
}

bool MediationStartup::IsInitialized() { return initialized; }

const std::string& MediationStartup::appKey() { return key; }

int MediationStartup::AddListener(std::function<void()> onInitialized) {
    listeners.emplace_back(++nextId, std::move(onInitialized));
    return nextId;
}

void MediationStartup::RemoveListener(int id) { std::erase_if(listeners, [id](const auto& l) { return l.first == id; }); }

// nextId keeps counting, so an id from before the reset cannot remove a newer listener.
void MediationStartup::Reset() {
    initialized = false;
    key.clear();
    listeners.clear();
}

}  // namespace platform
