// The countdown after the pause popup: "3", "2", "1" in real time while the game stands still,
// the car released once as the count reaches zero, and a restart that does not release twice.

#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "engine/ui/Text.h"
#include "level/ResumeCountdown.h"

using namespace engine;
using level_test::LevelWorld;

namespace {

// Without a session, level stays null and no LevelController exists, so the countdown has nothing
// to release.
struct CountdownScene {
    explicit CountdownScene(bool withSession) {
        if (withSession) {
            level = GameObject::Create("LevelController")->AddComponent<LevelController>();
        }
        GameObject* popup = GameObject::Create("Countdown");
        countdown = popup->AddComponent<ResumeCountdown>();
        text = GameObject::Create("Digit", &popup->transform())->AddComponent<Text>();
        // The digit starts hidden, so seeing it enabled later proves that StartCountdown turned it
        // on.
        text->set_enabled(false);
        countdown->timerText = text;
    }
    LevelController* level = nullptr;
    ResumeCountdown* countdown = nullptr;
    Text* text = nullptr;
};

// Frames as the pause popup leaves them: the game frozen, real time running.
struct ReleaseWatch {
    // Counts releases of the car; each one is paused again so that the next one shows.
    void Frame(LevelWorld& w, LevelController& level) {
        w.world.Frame();
        if (level.state() == LevelState::Driving) {
            releases.push_back(Time::unscaledTime);
            // Without this pause the state would stay Driving, and each later frame would be
            // counted as another release.
            level.PauseCar(true);
        }
    }
    std::vector<double> releases;
};

}  // namespace

TEST(ResumeCountdown, CountsDownInRealTimeAndReleasesTheCarOnceAtOneAndAHalfSeconds) {
    LevelWorld w;
    CountdownScene s(true);
    w.world.Frame();
    s.level->PauseCar(true);
    // With the scale at zero, a countdown that ran on game time would never leave "3".
    Time::timeScale = 0.0f;

    const double startedAt = Time::unscaledTime;
    s.countdown->StartCountdown();
    EXPECT_TRUE(s.text->enabled());
    EXPECT_EQ(s.text->text, "3");

    struct Expectation {
        double at;
        const char* text;
        bool shown;
    };
    // Each digit lasts half a second: "3" up to 0.5, "2" up to 1.0, "1" up to 1.5. The text is
    // then empty but still enabled until 2.0, when it is hidden. The checks sit 0.05 seconds from
    // a change, except the last, which shows that nothing comes back.
    const std::vector<Expectation> timeline{{0.45, "3", true}, {0.55, "2", true}, {1.05, "1", true},
                                            {1.45, "1", true}, {1.55, "", true},  {1.95, "", true},
                                            {2.05, "", false}, {3.0, "", false}};
    ReleaseWatch watch;
    // Time runs on from one entry to the next, so the entries must be in ascending order.
    for (const Expectation& e : timeline) {
        while (Time::unscaledTime - startedAt < e.at) watch.Frame(w, *s.level);
        EXPECT_EQ(s.text->text, e.text) << "at " << e.at;
        EXPECT_EQ(s.text->enabled(), e.shown) << "at " << e.at;
    }
    ASSERT_EQ(watch.releases.size(), 1u);
    // The release is noticed only after a whole frame has run, so it may be recorded up to one
    // frame late. The tolerance is that frame of 1/60 second plus a little for rounding.
    EXPECT_NEAR(watch.releases[0] - startedAt, 1.5, 1.0 / 60 + 1e-6);
    // The game's own time did not move.
    EXPECT_EQ(Time::timeScale, 0.0f);
}

TEST(ResumeCountdown, ARestartBeginsAgainFromThreeWithoutASecondRelease) {
    LevelWorld w;
    CountdownScene s(true);
    w.world.Frame();
    s.level->PauseCar(true);
    Time::timeScale = 0.0f;

    ReleaseWatch watch;
    const double firstStart = Time::unscaledTime;
    s.countdown->StartCountdown();
    while (Time::unscaledTime - firstStart < 1.2) watch.Frame(w, *s.level);
    EXPECT_EQ(s.text->text, "1");
    const double secondStart = Time::unscaledTime;
    // The restart comes about 1.2 seconds into the first count. If that count were still alive, it
    // would release the car some 0.3 seconds from here, far from the 1.5 expected below.
    s.countdown->StartCountdown();
    EXPECT_EQ(s.text->text, "3");
    while (Time::unscaledTime - secondStart < 3.0) watch.Frame(w, *s.level);

    ASSERT_EQ(watch.releases.size(), 1u);
    EXPECT_NEAR(watch.releases[0] - secondStart, 1.5, 1.0 / 60 + 1e-6);
    EXPECT_FALSE(s.text->enabled());
}

TEST(ResumeCountdown, CancelStopsTheCountAndHidesTheDigit) {
    LevelWorld w;
    CountdownScene s(true);
    w.world.Frame();
    s.level->PauseCar(true);
    s.countdown->StartCountdown();
    // At 0.7 seconds the count is showing "2", which is the digit that must be left behind.
    w.world.Step(0.7f);
    s.countdown->CancelCountdown();
    EXPECT_FALSE(s.text->enabled());
    // This runs to 2.7 seconds, past both the release at 1.5 and the hiding at 2.0. A count still
    // running would have emptied the text and released the car, whereas cancelling hides the digit
    // without clearing it.
    w.world.Step(2.0f);
    EXPECT_EQ(s.text->text, "2");
    EXPECT_EQ(s.level->state(), LevelState::Paused);
}

TEST(ResumeCountdown, WithoutASessionRunsAndHidesItselfReleasingNothing) {
    LevelWorld w;
    CountdownScene s(false);
    w.world.Frame();
    s.countdown->StartCountdown();
    // 1.6 seconds is just past zero, so the text is empty but not yet hidden. The next half second
    // reaches 2.1 and passes the hiding point.
    w.world.Step(1.6f);
    EXPECT_EQ(s.text->text, "");
    EXPECT_TRUE(s.text->enabled());
    w.world.Step(0.5f);
    EXPECT_FALSE(s.text->enabled());
    EXPECT_FALSE(LevelController::Instance);
}
