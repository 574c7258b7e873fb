#pragma once
// The game's sounds, synthesised by our own code (the game ships no sound files) once a device
// that plays them is there: two short looping music tracks, the effects the audio controller names, the countdown ticks,
// the crash and the engine's looping note, whose pitch the car's revs bend.

#include <string_view>
#include <vector>

namespace game_sounds {

// Clip names. The music loops seamlessly; every effect plays once.
inline constexpr std::string_view kBackground = "background";
inline constexpr std::string_view kBackgroundIngame = "backgoundIngame";
inline constexpr std::string_view kBreakbox = "breakbox";
inline constexpr std::string_view kCarUnlock = "car_unlock";
inline constexpr std::string_view kClick = "click";
inline constexpr std::string_view kCoinCollect = "coin_collect";
inline constexpr std::string_view kFail = "fail";
inline constexpr std::string_view kFinish = "finish";
inline constexpr std::string_view kFinishPopup = "finish_popup";
inline constexpr std::string_view kImpact = "impact";
inline constexpr std::string_view kGetReward = "get_reward";
inline constexpr std::string_view kPopupClose = "popup_close";
inline constexpr std::string_view kPopupOpen = "popup_open";
inline constexpr std::string_view kStar = "star";
inline constexpr std::string_view kItemCoin = "item_coin";
inline constexpr std::string_view kItemNitro = "item_nitro";
inline constexpr std::string_view kItemClock = "item_clock";
inline constexpr std::string_view kItemCheckpoint = "item_checkpoint";
inline constexpr std::string_view kCountdownTick = "countdown_tick";
inline constexpr std::string_view kCountdownGo = "countdown_go";
inline constexpr std::string_view kTimerTick = "timer_tick";
inline constexpr std::string_view kCrash = "crash";
inline constexpr std::string_view kEngine = "engine";

// Every clip above.
const std::vector<std::string_view>& AllClipNames();

// Registers every clip with the engine's clip table, once per process (later calls find them
// there and do nothing). Returns the number of clips made by this call.
int RegisterGameSounds();

}  // namespace game_sounds
