#pragma once
// The analytics service's start-up check: whether the libraries it depends on are present.
// On the desktop they always are (status 0); tests and a studio build can set another status
// to play the unavailable path.

#include <functional>

namespace platform {

class AnalyticsApp {
public:
    static constexpr int kAvailable = 0;

    // Reports the dependency status to `onComplete`, before the call returns. Callers hand the
    // answer to the main thread as they would a real service's.
    static void CheckAndFixDependenciesAsync(const std::function<void(int status)>& onComplete);
    static void SetDependencyStatus(int status);
    // Whether the default app instance has been obtained (after a successful check).
    static bool DefaultInstanceCreated();
    static void GetDefaultInstance();
    static void Reset();
};

}  // namespace platform
