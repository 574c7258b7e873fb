/*
 * Plays the analytics start-up check from two process-wide atomics, a status and an instance flag,
 * which outlive any one test until Reset restores them.
 */
#include "platform/AnalyticsApp.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> dependencyStatus{AnalyticsApp::kAvailable};
std::atomic<bool> defaultInstance{false};
}  // namespace

void AnalyticsApp::CheckAndFixDependenciesAsync(const std::function<void(int)>& onComplete) {
    // The callback runs on the caller's thread, and an empty one is skipped.
    if (onComplete) onComplete(dependencyStatus.load());
}

void AnalyticsApp::SetDependencyStatus(int status) { dependencyStatus = status; }

bool AnalyticsApp::DefaultInstanceCreated() { return defaultInstance; }

void AnalyticsApp::GetDefaultInstance() { defaultInstance = true; }

void AnalyticsApp::Reset() {
    dependencyStatus = kAvailable;
    defaultInstance = false;
}

}  // namespace platform
