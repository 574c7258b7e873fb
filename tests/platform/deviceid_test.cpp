/*
 * Checks that a device identifier is drawn once, kept in the preferences store and handed out
 * again on later runs. A StoredDeviceId takes its identifier from the store, replaces one that is
 * malformed, and holds one of its own while the store is closed. The game asks through the static
 * DeviceId calls, which pass to whichever service is installed. The store and the installed
 * service are both global, so the fixture closes the one and resets the other after each test.
 */
#include "platform/DeviceId.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "support/TestWorld.h"

namespace platform {
namespace {

using testing_support::TempDir;

class DeviceIdTest : public ::testing::Test {
protected:
    void TearDown() override {
        engine::Prefs::Close();
        DeviceId::UseDefault();
    }

    // One launch of the game on a machine whose saves live in `dir`.
    static std::string IdOfOneRun(const TempDir& dir) {
        // The service object is new on every call and remembers nothing of earlier runs, so two
        // calls can agree only through what the directory holds.
        engine::Prefs::Open(dir.path());
        StoredDeviceId device;
        const std::string first = device.deviceUniqueIdentifier();
        EXPECT_EQ(device.deviceUniqueIdentifier(), first) << "changed within a run";
        // Closes the store while the caller's directory still exists, and lets the next run open
        // it afresh.
        engine::Prefs::Close();
        return first;
    }
};

TEST_F(DeviceIdTest, SameIdentifierOnEveryRunOfOneMachine) {
    TempDir machine;
    const std::string firstRun = IdOfOneRun(machine);
    const std::string secondRun = IdOfOneRun(machine);
    // Checking the form as well rules out two runs that agree only because both gave an empty
    // string.
    EXPECT_TRUE(DeviceId::IsUuidV4(firstRun)) << firstRun;
    EXPECT_EQ(secondRun, firstRun);
}

TEST_F(DeviceIdTest, TwoMachinesGetDifferentIdentifiers) {
    TempDir one, other;
    EXPECT_NE(IdOfOneRun(one), IdOfOneRun(other));
}

TEST_F(DeviceIdTest, AMalformedStoredIdentifierIsReplacedAndLogged) {
    engine::LogCapture capture;
    engine::Prefs::OpenInMemory();
    engine::Prefs::SetString(StoredDeviceId::kPrefsKey, "not-an-id");
    StoredDeviceId device;
    const std::string id = device.deviceUniqueIdentifier();
    EXPECT_TRUE(DeviceId::IsUuidV4(id)) << id;
    // The replacement must be in the store too, or the next run would meet the malformed value
    // again and take yet another identifier.
    EXPECT_EQ(engine::Prefs::GetString(StoredDeviceId::kPrefsKey), id);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning,
                                 "The stored device identifier \"not-an-id\" is malformed; a new one replaces it"));
}

// Logging can start before the boot object opens the store: the run keeps one
// identifier throughout and the store takes it once it opens.
TEST_F(DeviceIdTest, WithoutAStoreTheRunKeepsOneIdentifierAndStoresItLater) {
    engine::LogCapture capture;
    engine::Prefs::Close();
    StoredDeviceId device;
    const std::string early = device.deviceUniqueIdentifier();
    EXPECT_EQ(device.deviceUniqueIdentifier(), early);
    // Two reads came before this, but the warning is logged once.
    EXPECT_EQ(capture.Count("The preferences store is not open; the device identifier lasts for this run only"), 1u);

    engine::Prefs::OpenInMemory();
    // The same object is asked again once an empty store is open. It must keep the early
    // identifier, and by the end of the call the store must hold it.
    EXPECT_EQ(device.deviceUniqueIdentifier(), early);
    EXPECT_EQ(engine::Prefs::GetString(StoredDeviceId::kPrefsKey), early);
}

TEST_F(DeviceIdTest, NewIdentifiersAreVersionFourAndUnique) {
    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i) {
        const std::string id = DeviceId::NewUuidV4();
        ASSERT_TRUE(DeviceId::IsUuidV4(id)) << id;
        drawn.insert(id);
    }
    // A set drops duplicates, so 200 entries after 200 draws mean that none came twice.
    EXPECT_EQ(drawn.size(), 200u);
}

TEST_F(DeviceIdTest, RecognisesOnlyLowerCaseVersionFourUuids) {
    struct Case {
        const char* text;
        bool valid;
    };
    // The digit after the second dash is the version and must be 4. The one after the third dash
    // carries the variant and must be 8, 9, a or b, so 8 and a pass here and c fails.
    const Case cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"0f8fad5b-d9cb-469f-8165-70867728950e", true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", false},  // upper case
        {"0f8fad5b-d9cb-169f-a165-70867728950e", false},  // version 1
        {"0f8fad5b-d9cb-469f-c165-70867728950e", false},  // wrong variant
        {"0f8fad5bd9cb469fa16570867728950e", false},      // no dashes
        {"0f8fad5b-d9cb-469f-a165-70867728950", false},   // short
        {"0f8fad5b-d9cb-469f-a165-70867728950g", false},  // not hex
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(DeviceId::IsUuidV4(c.text), c.valid) << c.text;
}

TEST_F(DeviceIdTest, TheGameReadsTheInstalledService) {
    auto fake = std::make_shared<FakeDeviceId>("device-under-test");
    // The test keeps its own shared pointer, so it can still make the fake fail and count its
    // reads after installing it.
    DeviceId::Use(fake);
    EXPECT_EQ(DeviceId::deviceUniqueIdentifier(), "device-under-test");
    fake->FailReads(true);
    EXPECT_THROW(DeviceId::deviceUniqueIdentifier(), std::runtime_error);
    // The read that threw is counted too: one good and one failed make two.
    EXPECT_EQ(fake->reads(), 2);
}

}  // namespace
}  // namespace platform
