/*
 * Gives the logging tests a closed world: before each test the platform's services are replaced by
 * fakes and the clock is stopped at a known moment, and afterwards the real ones return. Derived
 * tests steer the fakes through the shared pointers and read back what was sent. The static
 * helpers turn recorded events into plain values to compare, relying on each event starting with
 * two common parameters, the second being its time stamp.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "platform/AnalyticsFake.h"
#include "platform/AttributionFake.h"
#include "platform/DeviceId.h"
#include "platform/Reachability.h"

namespace services_test {

using TextParameters = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kDevice = "5f0c2a8e-7d1b-4c3a-9e2f-1a2b3c4d5e6f";

// Fakes for every outside service, a device that is online and a frozen clock.
class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFreshFakes();
        engine::Clock::SetFixed(*engine::Clock::ParseIso8601("2027-03-04T05:06:07Z"));
    }

    // Also called in the middle of a test to start over. The members and the platform are switched
    // together, so a test steers the same fakes the code under test talks to. The clock is left as
    // it is.
    void InstallFreshFakes() {
        analytics = std::make_shared<platform::FakeAnalytics>();
        attribution = std::make_shared<platform::FakeAttribution>();
        device = std::make_shared<platform::FakeDeviceId>(kDevice);
        network = std::make_shared<platform::FakeReachability>();
        platform::Analytics::Use(analytics);
        platform::Attribution::Use(attribution);
        platform::DeviceId::Use(device);
        platform::Reachability::Use(network);
    }
    void TearDown() override {
        // The replacements are set through static calls and would otherwise carry over into later
        // tests of the same process.
        platform::Analytics::UseDefault();
        platform::Attribution::UseDefault();
        platform::DeviceId::UseDefault();
        platform::Reachability::UseDefault();
        engine::Clock::UseSystem();
    }

    static std::int64_t TicksAt(const char* iso) {
        using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
        // A tick is 100 nanoseconds, so one second is 10'000'000 ticks. The text must be a valid
        // time, since the parse result is used unchecked.
        return std::chrono::floor<Ticks>(engine::Clock::ParseIso8601(iso)->time_since_epoch()).count();
    }

    // The parameters after the two common ones, as name/text pairs; fails the test on a
    // parameter that is not text.
    static TextParameters Further(const platform::FakeAnalytics::Event& event) {
        TextParameters result;
        // An event with two parameters or fewer gives an empty list.
        for (size_t i = 2; i < event.parameters.size(); ++i) {
            const auto& parameter = event.parameters[i];
            const auto* text = std::get_if<std::string>(&parameter.value);
            EXPECT_NE(text, nullptr) << parameter.name << " is sent as " << parameter.kind();
            // EXPECT does not stop the function, so a parameter of another kind is added with
            // empty text; this avoids a null dereference and keeps the later positions right.
            result.emplace_back(parameter.name, text ? *text : std::string());
        }
        return result;
    }

    static std::int64_t TimeStampOf(const platform::FakeAnalytics::Event& event) {
        EXPECT_GE(event.parameters.size(), 2u);
        // Returns -1 after the failed check, as reading element 1 would be out of bounds.
        if (event.parameters.size() < 2) return -1;
        const auto* value = std::get_if<std::int64_t>(&event.parameters[1].value);
        EXPECT_NE(value, nullptr);
        return value ? *value : -1;
    }

    std::shared_ptr<platform::FakeAnalytics> analytics;
    std::shared_ptr<platform::FakeAttribution> attribution;
    std::shared_ptr<platform::FakeDeviceId> device;
    std::shared_ptr<platform::FakeReachability> network;
};

}  // namespace services_test
