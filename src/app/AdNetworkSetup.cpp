/*
 * Builds the two ad networks of a run and hands them to platform::AdNetworks, each with a script
 * filled in layers: defaults by role, then the settings text, then the fill choice.
 */
#include "app/AdNetworkSetup.h"

#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "engine/Resources.h"
#include "platform/DemoAdNetwork.h"
#include "platform/ScriptedAdNetwork.h"

namespace {

template <class Network>
std::unique_ptr<platform::AdNetwork> Make(const AppOptions& options, const std::string& settings,
                                          const char* name, bool mediation) {
    platform::AdScript script;
    // The mediation SDK keeps a rewarded video loaded by itself.
    script.autoLoadRewarded = mediation;
    // The mediation serves the standard banner, the second network its medium rectangle.
    script.mediumRectangleBanner = !mediation;
    // Must come before the fill choice below, which would otherwise be open to being overwritten
    // by the settings.
    if (!settings.empty()) platform::ReadAdScript(settings, name, script);
    if (options.ads) {
        if (auto fill = platform::ParseAdFill(*options.ads)) script.fill = *fill;
    } else if (options.headless) {
        // Reached only without --ads: a headless run then fills whatever the settings say, while
        // at the window their value stays.
        script.fill = platform::AdFill::Fill;
    }
    return std::make_unique<Network>(name, script);
}

}  // namespace

// Both networks share one settings text; a missing one becomes empty, and Make then keeps its
// defaults.
void InstallAdNetworks(const AppOptions& options) {
    std::string settings = engine::Resources::LoadText("Ads/AdNetworks").value_or("");
    if (options.headless) {
        platform::AdNetworks::InstallMediation(Make<platform::ScriptedAdNetwork>(options, settings, "talvex", true));
        platform::AdNetworks::InstallSecond(Make<platform::ScriptedAdNetwork>(options, settings, "zunda", false));
    } else {
        platform::AdNetworks::InstallMediation(Make<platform::DemoAdNetwork>(options, settings, "talvex", true));
        platform::AdNetworks::InstallSecond(Make<platform::DemoAdNetwork>(options, settings, "zunda", false));
    }
}
