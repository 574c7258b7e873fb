/*
 * Checks how the game learns whether it has a network. The static Reachability calls pass to an
 * installed service or, without one, to a default that reports the local network unless its
 * offline switch is set. That switch and the installed service are separate global states, so
 * changing one leaves the other as it was.
 */
#include "platform/Reachability.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace platform {
namespace {

class ReachabilityTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Both resets are needed, since putting the default back does not touch its switch.
        Reachability::UseDefault();
        Reachability::SetOffline(false);
    }
};

TEST_F(ReachabilityTest, OnlineOverTheLocalNetworkUntilSwitchedOffline) {
    EXPECT_EQ(Reachability::internetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_TRUE(Reachability::IsReachable());

    Reachability::SetOffline(true);
    EXPECT_EQ(Reachability::internetReachability(), NetworkReachability::NotReachable);
    EXPECT_FALSE(Reachability::IsReachable());

    Reachability::SetOffline(false);
    EXPECT_TRUE(Reachability::IsReachable());
}

TEST_F(ReachabilityTest, CarrierDataCountsAsReachable) {
    auto fake = std::make_shared<FakeReachability>(NetworkReachability::ReachableViaCarrierDataNetwork);
    Reachability::Use(fake);
    EXPECT_TRUE(Reachability::IsReachable());
    fake->SetOffline(true);
    EXPECT_FALSE(Reachability::IsReachable());
    // Each IsReachable asks the service anew, so two calls make two queries.
    EXPECT_EQ(fake->queries(), 2);
}

TEST_F(ReachabilityTest, AnInstalledServiceWinsAndTheDefaultSwitchKeepsItsState) {
    Reachability::SetOffline(true);
    auto fake = std::make_shared<FakeReachability>();
    Reachability::Use(fake);
    // The default is offline at this point, so a yes can only come from the fake.
    EXPECT_TRUE(Reachability::IsReachable());

    // The app's switch drives only the default service.
    Reachability::SetOffline(false);
    fake->SetOffline(true);
    EXPECT_FALSE(Reachability::IsReachable());

    Reachability::UseDefault();
    // The default was switched online while the fake was installed, and the fake's offline state
    // does not carry over.
    EXPECT_TRUE(Reachability::IsReachable());
}

TEST_F(ReachabilityTest, FakeThrowsOnDemand) {
    auto fake = std::make_shared<FakeReachability>();
    Reachability::Use(fake);
    fake->FailQueries(true);
    EXPECT_THROW(Reachability::internetReachability(), std::runtime_error);
    fake->FailQueries(false);
    EXPECT_NO_THROW(Reachability::internetReachability());
}

}  // namespace
}  // namespace platform
