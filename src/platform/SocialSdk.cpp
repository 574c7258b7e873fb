/*
 * The static methods share three file-level variables, so the state lasts for the whole process
 * until Reset clears it.
 */
#include "platform/SocialSdk.h"

#include <utility>

namespace platform {

namespace {
bool initialized = false;
int activationCount = 0;
std::function<void(bool)> hideGame;
}  // namespace

bool SocialSdk::IsInitialized() { return initialized; }

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    // Set before the callback runs, so onInitComplete already finds IsInitialized() true and the
    // hide-game callback in place.
    initialized = true;
    hideGame = std::move(onHideGame);
    if (onInitComplete) onInitComplete();
}

void SocialSdk::ActivateApp() { ++activationCount; }

int SocialSdk::activations() { return activationCount; }

void SocialSdk::NotifyGameShown(bool isGameShown) {
    if (hideGame) hideGame(isGameShown);
}

void SocialSdk::Reset() {
    initialized = false;
    activationCount = 0;
    hideGame = nullptr;
}

}  // namespace platform
