/*
 * Runs the level clock and the HUD's time labels in a bare test world, and checks the cached
 * number strings. Build makes a level with a 60 second goodTime and a HUD whose three labels are
 * wired by hand. The clock test steps frames and reads the level's counter and the seconds label,
 * while the label test bypasses the clock and gives remaining times straight to the HUD.
 */
#include <gtest/gtest.h>

#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "level/LevelController.h"
#include "support/TestWorld.h"
#include "ui/HUDButtonScreen.h"
#include "ui/StringCache.h"

using namespace engine;
using testing_support::TestWorld;

namespace {

struct HudScene {
    LevelController* level;
    HUDButtonScreen* hud;
    Text* minutes;
    Text* seconds;
    Text* millis;
};

// A session without a boot object prepares no level, which leaves its clock to the test.
HudScene Build() {
    HudScene s{};
    s.level = GameObject::Create("Level")->AddComponent<LevelController>();
    s.level->levelModel->goodTime = 60.0f;
    auto* canvas = GameObject::Create("HUD");
    s.hud = canvas->AddComponent<HUDButtonScreen>();
    s.minutes = GameObject::Create("Min", &canvas->transform())->AddComponent<Text>();
    s.seconds = GameObject::Create("Sec", &canvas->transform())->AddComponent<Text>();
    s.millis = GameObject::Create("Ms", &canvas->transform())->AddComponent<Text>();
    s.hud->TimeLabelMinutes = s.minutes;
    s.hud->TimeLabelSeconds = s.seconds;
    s.hud->TimeLabelMiliseconds = s.millis;
    return s;
}

}  // namespace

TEST(HudClock, RunsOnlyWhileTheSessionSaysSoAndFreezesWithTheGame) {
    TestWorld world;
    HudScene s = Build();
    world.Frames(30);
    EXPECT_FLOAT_EQ(s.level->timeLevel, 0.0f);
    // Until this flag is set the 30 frames above add nothing to timeLevel.
    s.level->countTime = true;
    world.Frames(60);
    EXPECT_NEAR(s.level->timeLevel, 1.0f, 1e-4f);
    // The label counts down from goodTime: 60 minus the one second run leaves 59.
    EXPECT_EQ(s.seconds->text, "59");
    // countTime stays true here, so only the zero time scale can hold the clock still; the flag is
    // tested alone after it.
    Time::timeScale = 0.0f;
    world.Frames(60);
    EXPECT_NEAR(s.level->timeLevel, 1.0f, 1e-4f);
    Time::timeScale = 1.0f;
    s.level->countTime = false;
    world.Frames(60);
    EXPECT_NEAR(s.level->timeLevel, 1.0f, 1e-4f);
}

TEST(HudClock, RemainingTimeIsShownAsMinutesSecondsAndMilliseconds) {
    TestWorld world;
    HudScene s = Build();
    struct Case {
        float remaining;
        const char *min, *sec, *ms;
    };
    // Values are cut, not rounded: 59.999 stays 59 and 999 instead of turning into a minute. 600.5
    // splits into 10 minutes, 0 seconds and 500, and -5 is held at zero.
    const Case cases[] = {
        {61.25f, "01", "01", "250"}, {59.999f, "00", "59", "999"}, {0.0f, "00", "00", "000"},
        {-5.0f, "00", "00", "000"},  {600.5f, "10", "00", "500"},
    };
    for (const Case& c : cases) {
        s.hud->set_Time(c.remaining);
        EXPECT_EQ(s.minutes->text, c.min) << c.remaining;
        EXPECT_EQ(s.seconds->text, c.sec) << c.remaining;
        EXPECT_EQ(s.millis->text, c.ms) << c.remaining;
    }
}

TEST(StringCache, HoldsZeroPaddedNumbers) {
    // The tables are filled by this call, so it comes before any lookup.
    StringCache::CreateStrings();
    ASSERT_EQ(StringCache::hundreds.size(), 1000u);
    ASSERT_EQ(StringCache::tens.size(), 100u);
    EXPECT_EQ(StringCache::IntToStr_Hundreds(7), "007");
    EXPECT_EQ(StringCache::IntToStr_Hundreds(999), "999");
    EXPECT_EQ(StringCache::IntToStr_Tens(5), "05");
}
