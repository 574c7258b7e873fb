// The session during a run: crashes, revive offers and their limit, the revive itself, fails,
// the finish with its booking, and what happens to pending steps when the scene goes.

#include <gtest/gtest.h>

#include "LevelWorld.h"
#include "content/SaveNoticeCanvas.h"
#include "ui/SaveNotice.h"

using namespace engine;
using level_test::LevelWorld;

namespace {

// A level that has reached the hand-over: the car stands at the start, crashes are watched.
LevelController& ReadyLevel(LevelWorld& w, const std::function<void(PlayerModel&)>& setUp = {}) {
    // The map and the player record are set before Play, because the level start reads both. setUp
    // is the place for a test to change the record, such as its remote config or gold.
    w.UseMap(1, "flat.xml");
    w.Boot(setUp);
    LevelController& level = w.Play();
    // The hand-over comes 1.5 s after the start, so 1.6 s lands just past it. With a shorter step
    // the level would still be Loading and would ignore a crash.
    w.world.Step(1.6f);
    return level;
}

// Pieces are found by their place under levelRoot, so this index and the one in FinishTrigger
// depend on the order of the pieces in flat.xml. Reordering that map breaks both helpers.
GameObject& CheckpointPiece(LevelWorld& w) { return w.scene.loader->levelRoot->GetChild(2)->gameObject(); }

Collider& CarCollider(LevelController& level) { return *level.car->GetComponent<BoxCollider>(); }

// Calls the trigger handler directly with the car's own collider, so a test can pass the
// checkpoint without driving there or stepping the world.
void PassCheckpoint(LevelWorld& w, LevelController& level) {
    CheckpointPiece(w).GetComponent<CheckPoint>()->OnTriggerEnter(CarCollider(level));
}

BoxCollider& FinishTrigger(LevelWorld& w) {
    return *w.scene.loader->levelRoot->GetChild(3)->gameObject().GetComponent<BoxCollider>();
}

}  // namespace

TEST(LevelSession, ACrashBeforeAnyCheckpointFailsAtOnce) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    ASSERT_TRUE(level.car);
    // With no checkpoint passed there is nothing to revive at, so CrashCar goes straight to
    // Failed, skipping the Crashed state and its one-second wait. The checks up to the first Step
    // therefore hold within the same call.
    level.CrashCar();

    EXPECT_EQ(level.state(), LevelState::Failed);
    EXPECT_EQ(level.lastFailType(), FAIL_TYPE::OUT_OF_ROAD);
    EXPECT_EQ(level.reviveOffers(), 0);
    EXPECT_TRUE(level.car->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_TRUE(w.Vehicle()->paused());
    EXPECT_EQ(w.requests.Count("Fail"), 1u);
    EXPECT_EQ(w.requests.inters, std::vector<std::string>{"Level_fail"});
    EXPECT_EQ(w.analytics->names().back(), "LevelFail");
    // No revive is offered: the fail popup comes 1.5 s later.
    w.world.Step(1.45f);
    EXPECT_TRUE(w.requests.popups.empty());
    w.world.Step(0.1f);
    EXPECT_EQ(w.requests.popups, std::vector<popup>{popup::Failed});
}

TEST(LevelSession, ACrashAfterACheckpointOffersARevive) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    PassCheckpoint(w, level);
    ASSERT_EQ(level.lastCheckpoint.get(), &CheckpointPiece(w).transform());
    // The revive point is where the checkpoint stood.
    EXPECT_EQ(level.lastCheckpoint->position(), Vector3(0, 0, 15));
    // The clock is not running at the hand-over, so it is started by hand. Otherwise the later
    // check that the crash stops it would pass without proving anything.
    level.countTime = true;

    level.CrashCar();
    EXPECT_EQ(level.state(), LevelState::Crashed);
    EXPECT_FALSE(level.isCheckingCrash());
    EXPECT_FALSE(level.countTime);
    EXPECT_FALSE(w.scene.hud->activeSelf());
    // The finish trigger is off while the car is crashed, so a wreck that slides over the line
    // cannot finish the level. LoadCheckPoint turns it on again.
    EXPECT_FALSE(FinishTrigger(w).enabled());
    // The offer is due 1 s after the crash. The two steps stop at 0.95 s and 1.05 s, one on each
    // side of it.
    w.world.Step(0.95f);
    EXPECT_TRUE(w.requests.popups.empty());
    w.world.Step(0.1f);
    EXPECT_EQ(w.requests.popups, std::vector<popup>{popup::ReviveAds});
    EXPECT_EQ(level.reviveOffers(), 1);
    EXPECT_TRUE(w.analytics->names().back() != "LevelFail");
}

TEST(LevelSession, TheReviveSetsTheCarAtTheCheckpointAndReleasesItAfterAThirdOfASecond) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    PassCheckpoint(w, level);
    // The checkpoint is turned after it was passed, and the car must still come back facing 90
    // degrees. The revive thus reads the rotation when it happens, not when the checkpoint is
    // entered.
    CheckpointPiece(w).transform().set_rotation(Quaternion::Euler(0, 90, 0));
    level.CrashCar();
    // Waiting past the 1 s mark lets the offer be made and counted, which is why reviveOffers is 1
    // at the end of the test.
    w.world.Step(1.1f);
    // The fail plane had shrunk and hidden the car.
    level.car->transform().set_localScale(Vector3(0.1f, 0.1f, 0.1f));
    level.car->SetActive(false);

    // The revive has two stages. Placing, showing and rescaling the car and enabling the finish
    // happen inside this call, while the HUD, physics, clock and crash watch stay off until the
    // release.
    level.LoadCheckPoint();
    EXPECT_EQ(level.state(), LevelState::Reviving);
    EXPECT_TRUE(level.car->activeSelf());
    EXPECT_EQ(level.car->transform().localScale(), Vector3::one());
    EXPECT_NEAR(Vector3::Distance(level.car->transform().position(), Vector3(0, 0, 15)), 0.0f, 1e-3f);
    EXPECT_NEAR(level.car->transform().eulerAngles().y, 90.0f, 1e-2f);
    EXPECT_TRUE(FinishTrigger(w).enabled());
    EXPECT_FALSE(w.scene.hud->activeSelf());
    EXPECT_TRUE(w.Vehicle()->paused());

    w.world.Step(0.25f);
    EXPECT_EQ(level.state(), LevelState::Reviving);
    EXPECT_FALSE(level.isCheckingCrash());
    w.world.Step(0.1f);
    EXPECT_EQ(level.state(), LevelState::Driving);
    EXPECT_TRUE(level.isCheckingCrash());
    // The test never starts the clock itself, so the release is what sets it running.
    EXPECT_TRUE(level.countTime);
    EXPECT_TRUE(w.scene.hud->activeSelf());
    EXPECT_FALSE(w.Vehicle()->paused());
    EXPECT_FALSE(level.car->GetComponent<Rigidbody>()->isKinematic());
    // A revive does not hand back the offers already made.
    EXPECT_EQ(level.reviveOffers(), 1);
}

TEST(LevelSession, WithoutACheckpointTheReviveGoesBackToTheStart) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    // LoadCheckPoint needs no crash before it. Here it is called on a level that has only just
    // been handed over.
    level.LoadCheckPoint();
    EXPECT_NEAR(Vector3::Distance(level.car->transform().position(), level.startPosition()), 0.0f, 1e-3f);
    EXPECT_NEAR(level.car->transform().eulerAngles().y, 0.0f, 1e-2f);
}

// One remote setup and what it must lead to. crashes counts the last, refused crash as well, and
// popups lists the whole expected sequence in order, ending with Failed.
struct ReviveCase {
    const char* name;
    int reviveFree;
    int numberRevive;
    int crashes;
    std::vector<popup> popups;
};

class ReviveLimit : public testing::TestWithParam<ReviveCase> {};

TEST_P(ReviveLimit, OffersRevivesUntilTheLimitThenFails) {
    const ReviveCase& c = GetParam();
    LevelWorld w;
    LevelController& level = ReadyLevel(w, [&](PlayerModel& p) {
        p.remoteConfig.ReviveFree = c.reviveFree;
        p.remoteConfig.NumberRevive = c.numberRevive;
    });
    PassCheckpoint(w, level);
    for (int crash = 1; crash <= c.crashes; ++crash) {
        SCOPED_TRACE("crash " + std::to_string(crash));
        // A crash is ignored while the watch is off, so a revive that had not fully released the
        // car would make the rest of this round meaningless.
        ASSERT_TRUE(level.isCheckingCrash());
        // The number of popups before the crash tells an offer from a refusal: 1.05 s later the
        // list has grown only if a revive was offered, since the fail popup needs longer.
        const size_t offered = w.requests.popups.size();
        level.CrashCar();
        w.world.Step(1.05f);
        if (w.requests.popups.size() > offered) {
            // The player takes the offer, as the revive popup does after its ad.
            level.LoadCheckPoint();
            // 0.35 s is just over the third of a second until the release, so the next round
            // starts with crashes watched again.
            w.world.Step(0.35f);
        } else {
            EXPECT_EQ(level.state(), LevelState::Failed);
            EXPECT_EQ(crash, c.crashes) << "failed before the last crash";
            // The fail popup follows the fail by 1.5 s. Even if the fail came only at the 1 s
            // mark, it is due at 2.5 s, and this step ends at 2.55 s.
            w.world.Step(1.5f);
        }
    }
    EXPECT_EQ(w.requests.popups, c.popups);
    EXPECT_EQ(level.state(), LevelState::Failed);
    EXPECT_EQ(level.lastFailType(), FAIL_TYPE::OUT_OF_ROAD);
    // The final refusal counts as an offer too.
    EXPECT_EQ(level.reviveOffers(), c.crashes);
}

// Free offers are tried before the limit but count towards it. With one free and a limit of 2,
// crash 1 gives Revive, crash 2 is still within the limit and gives ReviveAds, and crash 3 exceeds
// it and fails. With one free and a limit of 0, crash 1 is still offered and crash 2 fails.
INSTANTIATE_TEST_SUITE_P(
    Remote, ReviveLimit,
    testing::Values(
        ReviveCase{"TwoByAd", 0, 2, 3, {popup::ReviveAds, popup::ReviveAds, popup::Failed}},
        ReviveCase{"FirstFree", 1, 2, 3, {popup::Revive, popup::ReviveAds, popup::Failed}},
        ReviveCase{"FreeButNoLimitLeft", 1, 0, 2, {popup::Revive, popup::Failed}},
        ReviveCase{"NoneAtAll", 0, 0, 1, {popup::Failed}},
        ReviveCase{"Defaults",
                   0,
                   10,
                   11,
                   {popup::ReviveAds, popup::ReviveAds, popup::ReviveAds, popup::ReviveAds, popup::ReviveAds,
                    popup::ReviveAds, popup::ReviveAds, popup::ReviveAds, popup::ReviveAds, popup::ReviveAds,
                    popup::Failed}}),
    [](const testing::TestParamInfo<ReviveCase>& p) { return p.param.name; });

// before brings the level into a state in which a crash must not count, and state is what the
// level must show both right after that crash and later.
struct IgnoredCrashCase {
    const char* name;
    std::function<void(LevelController&)> before;
    LevelState state;
};

class IgnoredCrash : public testing::TestWithParam<IgnoredCrashCase> {};

TEST_P(IgnoredCrash, ChangesNothing) {
    const IgnoredCrashCase& c = GetParam();
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    // The AlreadyCrashed case needs the checkpoint: without one its first crash would end in
    // Failed instead of Crashed.
    PassCheckpoint(w, level);
    c.before(level);
    // Lets everything that before started play out: a revive offer at 1 s, a fail popup at 1.5 s,
    // a complete popup at 2 s. The snapshots below include them, so a later difference can come
    // only from the second crash.
    w.world.Step(3.0f);
    const auto popups = w.requests.popups;
    const auto events = w.analytics->names();
    const int offers = level.reviveOffers();
    // Compared with its earlier value rather than with true, because in the AlreadyCrashed case
    // the first crash has already switched the trigger off.
    const bool finishOn = FinishTrigger(w).enabled();

    level.CrashCar();
    EXPECT_EQ(level.state(), c.state);
    w.world.Step(2.0f);
    EXPECT_EQ(level.state(), c.state);
    EXPECT_EQ(w.requests.popups, popups);
    EXPECT_EQ(w.analytics->names(), events);
    EXPECT_EQ(level.reviveOffers(), offers);
    EXPECT_EQ(FinishTrigger(w).enabled(), finishOn);
}

INSTANTIATE_TEST_SUITE_P(
    Situations, IgnoredCrash,
    testing::Values(IgnoredCrashCase{"Paused", [](LevelController& l) { l.PauseCar(true); }, LevelState::Paused},
                    IgnoredCrashCase{"Finished", [](LevelController& l) { l.FinishLevel(); }, LevelState::Finished},
                    IgnoredCrashCase{"AlreadyCrashed", [](LevelController& l) { l.CrashCar(); }, LevelState::Crashed},
                    IgnoredCrashCase{"Failed", [](LevelController& l) { l.FailLevel(FAIL_TYPE::OUT_OF_ROAD); },
                                     LevelState::Failed}),
    [](const testing::TestParamInfo<IgnoredCrashCase>& p) { return p.param.name; });

TEST(LevelSession, CrashesAreNotWatchedBeforeTheHandOver) {
    LevelWorld w;
    w.UseMap(1, "flat.xml");
    w.Boot();
    LevelController& level = w.Play();
    // At 1 s the car has been on the track for half a second, but the watch starts only at 1.5 s.
    // The crash must be dropped, not kept for later, so the level still reaches Ready.
    w.world.Step(1.0f);
    level.CrashCar();
    EXPECT_EQ(level.state(), LevelState::Loading);
    w.world.Step(2.0f);
    EXPECT_TRUE(w.requests.popups.empty());
    EXPECT_EQ(level.state(), LevelState::Ready);
}

// An empty popups list means that the cause opens no popup at all, as with CRASH. The cause is
// still recorded in lastFailType.
struct FailPopupCase {
    const char* name;
    FAIL_TYPE type;
    std::vector<popup> popups;
};

class FailPopup : public testing::TestWithParam<FailPopupCase> {};

TEST_P(FailPopup, OpensThePopupOfTheCause) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    level.FailLevel(GetParam().type);
    w.world.Step(1.6f);
    EXPECT_EQ(w.requests.popups, GetParam().popups);
    EXPECT_EQ(level.lastFailType(), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Causes, FailPopup,
                         testing::Values(FailPopupCase{"TimeUp", FAIL_TYPE::TIME_UP, {popup::TimeUp}},
                                         FailPopupCase{"OutOfRoad", FAIL_TYPE::OUT_OF_ROAD, {popup::Failed}},
                                         FailPopupCase{"Crash", FAIL_TYPE::CRASH, {}}),
                         [](const testing::TestParamInfo<FailPopupCase>& p) { return p.param.name; });

TEST(LevelSession, AFailSetsTheGameRunningAgain) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    Time::timeScale = 0.0f;
    level.FailLevel(FAIL_TYPE::OUT_OF_ROAD);
    // Checked without a Step in between, so FailLevel itself must restore the time scale.
    EXPECT_EQ(Time::timeScale, 1.0f);
}

TEST(LevelSession, TheFinishBooksTheResultBeforeTheCompletePopup) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w, [](PlayerModel& p) {
        p.currentGold = 1000;
        p.x2coin = 1;
        p.completeCount = 4;
    });
    // This is the live record in memory. Comparing it with the decoded stored one shows which
    // changes the save at the finish already contains.
    PlayerModel& player = *GameController::Instance->_player;
    level.collectedCoin = 2;

    // The start has spent the one x2coin on this attempt, so the two coins bring 2 * 10 * 2 = 40
    // and the gold ends at 1640. The store is read without a Step, so the booking must be done
    // when this call returns.
    level.FinishLevel();
    EXPECT_EQ(level.state(), LevelState::Finished);
    EXPECT_TRUE(level.car->GetComponent<Rigidbody>()->isKinematic());
    // Level 1 in no time: three stars, six times the base of 100, and each coin's 10 doubled.
    const PlayerModel stored = level_test::DecodeRecord(level_test::StoredRecordText());
    EXPECT_EQ(stored.currentGold, 1000 + 600 + 2 * 10 * 2);
    EXPECT_EQ(stored.levelData[0].currentStar, 3);
    EXPECT_EQ(stored.levelData[0].collectedCoin, 2);
    EXPECT_TRUE(stored.levelData[1].unlock);
    EXPECT_EQ(stored.currentLevel, 2);
    // The finish count is kept in memory and goes out with the next save.
    EXPECT_EQ(player.completeCount, 5);
    EXPECT_EQ(stored.completeCount, 4);
    EXPECT_EQ(w.analytics->names().back(), "LevelSuccess");
    EXPECT_EQ(level_test::ParamText(w.analytics->events().back(), "level_id"), "1");
    EXPECT_EQ(w.requests.inters, std::vector<std::string>{"Level_complete"});

    w.world.Step(1.95f);
    EXPECT_TRUE(w.requests.popups.empty());
    w.world.Step(0.1f);
    EXPECT_EQ(w.requests.popups, std::vector<popup>{popup::Completed});
}

TEST(LevelSession, AFinishWhoseSaveIsRefusedGoesOnAndTheNextSaveStoresTheResult) {
    LevelWorld w;
    testing_support::TempDir saves;
    // The store is moved to a folder on disk before the level starts, so that the record is
    // written there and the same folder can be reopened read-only later.
    Prefs::Open(saves.path());
    content::BuildSaveNotice();
    LevelController& level = ReadyLevel(w, [](PlayerModel& p) { p.currentGold = 1000; });
    PlayerModel& player = *GameController::Instance->_player;
    const std::string before = level_test::StoredRecordText();

    // The store turns read-only under the running level (a full or read-only disk).
    Prefs::OpenReadOnly(saves.path());
    // Drops what the start logged, so the single entry expected below is the one from the refused
    // save.
    w.log.Clear();
    EXPECT_NO_THROW(level.FinishLevel());
    EXPECT_EQ(level.state(), LevelState::Finished);
    EXPECT_EQ(player.currentGold, 1000 + 600);
    // Memory and store now differ: the player has 1600 gold while the stored text is unchanged to
    // the last character.
    EXPECT_EQ(level_test::StoredRecordText(), before);
    ASSERT_EQ(w.log.entries().size(), 1u);
    EXPECT_EQ(w.log.entries()[0].message.rfind("The player record could not be saved: ", 0), 0u);
    ASSERT_TRUE(SaveNotice::Instance);
    EXPECT_TRUE(SaveNotice::Instance->shown());
    // The game goes on to its complete popup.
    w.world.Step(2.1f);
    EXPECT_EQ(w.requests.popups, std::vector<popup>{popup::Completed});

    // The next save that gets through (the next level start) stores what was booked.
    Prefs::Open(saves.path());
    w.Play();
    EXPECT_EQ(level_test::DecodeRecord(level_test::StoredRecordText()).currentGold, 1000 + 600);
    // saves is destroyed before w, as it was declared later. Closing the store and switching to
    // memory first means that nothing still uses the folder by then.
    Prefs::Close();
    Prefs::OpenInMemory();
}

class DelayedInterstitials : public testing::TestWithParam<int> {};

TEST_P(DelayedInterstitials, DecideWhetherFailAndFinishAskForAnAd) {
    const int delay = GetParam();
    for (bool finish : {false, true}) {
        LevelWorld w;
        LevelController& level = ReadyLevel(w, [&](PlayerModel& p) { p.remoteConfig.DelayInter = delay; });
        if (finish) level.FinishLevel();
        else level.FailLevel(FAIL_TYPE::OUT_OF_ROAD);
        std::vector<std::string> expected;
        // Only a positive delay holds the ads back; -1 counts as no delay, just like 0.
        if (delay <= 0) expected.push_back(finish ? "Level_complete" : "Level_fail");
        EXPECT_EQ(w.requests.inters, expected) << (finish ? "finish" : "fail");
    }
}

INSTANTIATE_TEST_SUITE_P(Remote, DelayedInterstitials, testing::Values(0, 1, -1));

TEST(LevelSession, WithoutPopupManagerTheResultStepsDoNothing) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    PopupLink::standIn = nullptr;
    // With a checkpoint the crash takes the revive route, so the missing popup manager is met at
    // the offer itself. The level then stays Crashed and no offer is counted.
    PassCheckpoint(w, level);
    level.CrashCar();
    w.world.Step(1.5f);
    EXPECT_EQ(level.state(), LevelState::Crashed);
    EXPECT_EQ(level.reviveOffers(), 0);
    level.FailLevel(FAIL_TYPE::OUT_OF_ROAD);
    level.FinishLevel();
    // Long enough for both the fail popup at 1.5 s and the complete popup at 2 s to have come due.
    w.world.Step(2.5f);
    EXPECT_TRUE(w.requests.popups.empty());
}

TEST(LevelSession, PendingStepsAndTweensEndWithTheScene) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    PassCheckpoint(w, level);
    level.CrashCar();
    float value = 0.0f;
    // A five-second slide towards 10. Its lambdas refer to locals of this test, and at the scene
    // change it is about a tenth of the way, so it is surely still running.
    Tween slide = Tweens::Float([&] { return value; }, [&](float v) { value = v; }, 10.0f, 5.0f);
    bool completed = false;
    slide.OnComplete([&] { completed = true; });
    // Halfway to the revive offer, which is therefore still pending when the scene is replaced.
    // The 2 s after the load go well past the moment it was due.
    w.world.Step(0.5f);
    SceneManager::Register("Elsewhere", [](Scene&) { GameObject::Create("Nothing"); });
    w.world.Load("Elsewhere");
    EXPECT_FALSE(LevelController::Instance);
    EXPECT_FALSE(slide.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_LT(value, 10.0f);
    w.world.Step(2.0f);
    EXPECT_TRUE(w.requests.popups.empty());
}

TEST(LevelSession, PauseFreezesCarClockAndCrashWatchTogether) {
    LevelWorld w;
    LevelController& level = ReadyLevel(w);
    level.PauseCar(true);
    EXPECT_EQ(level.state(), LevelState::Paused);
    EXPECT_TRUE(w.Vehicle()->paused());
    EXPECT_TRUE(level.car->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(level.countTime);
    EXPECT_FALSE(level.isCheckingCrash());
    // The pause began in Ready with the clock stopped, yet ending it leads to Driving with the
    // clock on. Resuming always starts the clock here instead of restoring its earlier value.
    level.PauseCar(false);
    EXPECT_EQ(level.state(), LevelState::Driving);
    EXPECT_FALSE(w.Vehicle()->paused());
    EXPECT_TRUE(level.countTime);
    EXPECT_TRUE(level.isCheckingCrash());
    // Without a car only the flags change.
    level.car = nullptr;
    level.PauseCar(true);
    EXPECT_FALSE(level.countTime);
}
