#pragma once
// Picks the run's ad networks: at the window the demo networks, whose ads are overlays a player
// can watch or close; headless the scripted ones, which run every shown ad to its end. Both read
// their delays, codes and lengths from data/Ads/AdNetworks.json; --ads fill|nofill|fail sets
// what every load answers (headless default: fill; at the window the file decides unless given).

struct AppOptions;

void InstallAdNetworks(const AppOptions& options);
