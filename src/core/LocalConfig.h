#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Enums.h"
#include "core/record/RecordCodec.h"

// Store pages and ids differ per release; a deployment passes its own with -D.
#ifndef KESTROVA_STORE_URL_ANDROID
#define KESTROVA_STORE_URL_ANDROID "https://play.google.com/store/apps/developer?id=Kestrova+Studio"
#endif
#ifndef KESTROVA_APPID_IOS
// Assigned by the App Store when the game is first published there.
#define KESTROVA_APPID_IOS ""
#endif

// Fixed numbers and texts of the game. Nothing here is saved or tuned remotely; the tunable values
// live in RemoteConfig inside the player record.
class LocalConfig {
public:
    static constexpr std::string_view VERSION = "1.0.0a";
    static constexpr int maxFreeSpin = 1;
    static constexpr int maxAdsSpin = 4;
    // Gold for accepting the rating prompt.
    static constexpr int bonusRate = 5000;
    static constexpr std::array<int, 3> numberLevel{15, 15, 10};
    static constexpr std::string_view STORE_URL_ANDROID = KESTROVA_STORE_URL_ANDROID;
    static constexpr std::string_view APPID_IOS = KESTROVA_APPID_IOS;
    // The rating prompt opens the store page of this id; it is also the key of the saved record.
    static constexpr std::string_view APPID_ANDROID = record::kApplicationIdentifier;

    // A run within this many percent above the level's best time earns three (two) stars.
    static constexpr float Star3TimePercent = 10.0f;
    static constexpr float Star2TimePercent = 30.0f;
    static constexpr float Star1TimePercent = 50.0f;
    // Seconds a clock pickup takes off the run clock.
    static constexpr float TimeBonus = 5.0f;
    // Gold per collected coin.
    static constexpr int CoinBonus = 10;
    // Gold for the garage's free-gold video.
    static constexpr int DailyAdsBonus = 1000;
    // Level gold: LevelBaseCoin for level 1, CoinIncreaseByLevel more for each later level.
    static constexpr int CoinIncreaseByLevel = 15;
    static constexpr int LevelBaseCoin = 100;

    // Scenes by position: 0 the splash, 1 the garage and menus, 2 the level being played.
    static inline const std::vector<std::string> sceneName{"SplashScene", "GarageScene", "MainScene"};

    // Popup kind to the template name under "Popup/".
    static inline const std::vector<std::pair<popup, std::string>> lstPopup{
        {popup::Loading, "Loading"},
        {popup::Completed, "Complete"},
        {popup::Failed, "Fail"},
        {popup::Pause, "Pause"},
        {popup::SelectLevel, "SelectLevel"},
        {popup::Setting, "Setting"},
        {popup::DailyReward, "DailyReward"},
        {popup::Claim, "Claim"},
        {popup::SelectControl, "SelectControl"},
        {popup::SpinReward, "SpinReward"},
        {popup::ReviveAds, "ReviveAds"},
        {popup::Rate, "Rate"},
    };

    // Reminder notifications: day offsets, and "title;body" texts. Nothing schedules them yet.
    static constexpr std::string_view NotificationDay = "2,4,6,8,15";
    static constexpr std::string_view LocalPush1 = "Daily Bonus is Ready!;Collect your daily bonus and Play!";
    static constexpr std::string_view LocalPush2 = "Kestrova;Come and win the winning reward!";
    static constexpr std::string_view LocalPush3 = "Kestrova;It's time to play Dulemo!";
    static constexpr std::string_view LocalPush4 =
        "Kestrova;It has been a busy day. Wonna some rest in the game?";
    static constexpr std::string_view LocalPush5 = "Kestrova;Kestrova missing you. Let's play!";
    static constexpr std::string_view LocalPush6 = "Kestrova;Kestrova missing you. Let's play!";

    // The template name of a popup kind. A kind without its own template gets the reward wheel's,
    // the table entry at position 9.
    static std::string GetPopup(popup key);
};
