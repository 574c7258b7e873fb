#pragma once
// Brings the outside services up when the game starts: the social network SDK, the ad
// mediation SDK, the analytics service and then the remote configuration, whose values are
// copied into the player record's RemoteConfig. It does its work when its scene object is
// created and first enabled; it does not survive scene loads.
//
// Every service answer is handed to the main thread before it touches the ad controller or
// the player record, and the steps after the fetch hold no reference to this object, so a
// fetch that ends after the scene has gone still reaches the record.

#include <memory>

#include "engine/Object.h"

namespace platform {
class RemoteConfigService;
}

class Tracking : public engine::Behaviour {
public:
    void Awake() override;
    void Start() override;

    void InitComponent();
    void InitSocial();
    void InitializeAnalyticsAndStart();
    void InitializeAnalytics();
    void FetchDataAsync();
    // The same fetch again (nothing in the game calls it).
    void FetchRemote() { FetchDataAsync(); }
    void OnHideGame(bool isGameShown);

    // The fetch has ended (main thread): activates the values or logs why not.
    static void FetchComplete(const std::shared_ptr<platform::RemoteConfigService>& service);
    // Copies the active values into the player record's RemoteConfig (main thread). The record
    // is not saved here; the values reach the store with its next save.
    static void SetAllKeys(const platform::RemoteConfigService& service);
};
