#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace platform {

// How the device reaches the internet, as phones report it.
enum class NetworkReachability : int32_t {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

class IReachability {
public:
    virtual ~IReachability() = default;
    virtual NetworkReachability internetReachability() = 0;
};

// The desktop stand-in: reachable over the local network unless switched off
// (the app's --offline, or a test), so the offline paths can be played by hand.
class SwitchReachability : public IReachability {
public:
    NetworkReachability internetReachability() override { return state_.load(); }
    void Set(NetworkReachability state) { state_.store(state); }
    void SetOffline(bool offline) {
        Set(offline ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalAreaNetwork);
    }

private:
    std::atomic<NetworkReachability> state_{NetworkReachability::ReachableViaLocalAreaNetwork};
};

// For tests: a scripted answer, a count of queries, and a query that throws on demand.
class FakeReachability : public IReachability {
public:
    explicit FakeReachability(NetworkReachability state = NetworkReachability::ReachableViaLocalAreaNetwork)
        : state_(state) {}
    NetworkReachability internetReachability() override;
    void Set(NetworkReachability state) { state_ = state; }
    void SetOffline(bool offline) {
        state_ = offline ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaLocalAreaNetwork;
    }
    void FailQueries(bool fail) { fail_ = fail; }
    int queries() const { return queries_; }

private:
    NetworkReachability state_;
    bool fail_ = false;
    int queries_ = 0;
};

// The reachability the game asks. The default is a SwitchReachability that is online.
class Reachability {
public:
    static NetworkReachability internetReachability();
    static bool IsReachable() { return internetReachability() != NetworkReachability::NotReachable; }

    // Switches the default service (the one the app's --offline drives). Has no effect
    // on an installed replacement.
    static void SetOffline(bool offline);

    // Null restores the default switch (its state is kept).
    static void Use(std::shared_ptr<IReachability> service);
    static void UseDefault();
};

}  // namespace platform
