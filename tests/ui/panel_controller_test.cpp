// The popup manager: replacing and stacking popups, the backdrop and the hidden canvases, the
// shrink of the last popup, the time scale on every close, the claim popup, the resume
// countdown, and the faults a player can provoke (a missing template, a popup opened while
// another shrinks away, a tap on a popup that is closing).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/Tapper.h"
#include "content/popups/PopupCanvas.h"
#include "content/popups/PopupKit.h"
#include "engine/Log.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "level/LevelController.h"
#include "level/LevelLinks.h"
#include "level/ResumeCountdown.h"
#include "support/TestWorld.h"
#include "track/HazardLinks.h"
#include "ui/PanelController.h"
#include "ui/TimerPickUp.h"

using namespace engine;
using content::popups::RegisterPopup;

namespace {

// A claim popup's behaviour that keeps what it was given.
struct FakeClaim : Component, IClaimPopup {
    // Keeps the last values and counts the calls, so a test can tell that the data arrived and
    // that it came once.
    void SetData(RewardType t, int n, bool a) override {
        type = t;
        number = n;
        ads = a;
        calls += 1;
    }
    // The default differs from the GOLD that the test sends, so a SetData that never ran would
    // show.
    RewardType type = RewardType::CAR;
    int number = 0;
    bool ads = false;
    int calls = 0;
};

// A popup canvas with small fake templates and no game around it. The constructor registers
// templates and scene first and loads afterwards, because the scene's builder is what creates the
// panel. Templates, links and the scene registry are shared by the whole process, so they are
// cleared at the end, and the first two also at the start.
struct PanelWorld {
    PanelWorld() {
        Templates::Clear();
        ClearLevelLinkStandIns();
        AudioLink::standIn = [this](std::string_view s) { sounds.emplace_back(s); };
        for (const char* name : {"Pause", "Setting", "Complete", "Fail"})
            RegisterPopup(name, [this](GameObject& root) {
                // Every popup has one button, "Close", that closes it.
                auto& close = content::popups::AddIconButton(root, "Close", "close", "CLOSE", {0, 0}, {300, 120},
                                                             content::popups::kGrey);
                // The panel is still null when the template is registered; the click reads it
                // later, once the scene has built it.
                close.onClick.Add([this] { closes += 1; panel->ClosePopup(true); });
            });
        RegisterPopup("Claim", [](GameObject& root) { root.AddComponent<FakeClaim>(); });
        SceneManager::Register("Popups", [this](Scene&) {
            GameObject::Create("EventSystem")->AddComponent<EventSystem>();
            hud = GameObject::Create("HUDCanvas");
            garage = GameObject::Create("GarageCanvas");
            panel = &content::popups::BuildPopupCanvas(hud, garage);
            panel->onGarageShown = [this] { garageRefreshes += 1; };
        });
        world.Load("Popups");
        world.Frame();
        Engine::inputHook = [this] { tapper.WriteTouches(InputWriter::State()); };
    }
    ~PanelWorld() {
        Engine::inputHook = nullptr;
        ClearLevelLinkStandIns();
        Templates::Clear();
        SceneManager::ClearRegistry();
    }

    GameObject& Panel() const { return *panel->_panel; }
    int Children() const { return Panel().transform().childCount(); }
    // Looks only in the popup on top. Null when nothing is open or the popup has no such button,
    // as with the claim popup.
    Button* CloseButtonOnTop() const {
        if (!panel->instance) return nullptr;
        Transform* close = panel->instance->transform().Find("Close");
        return close ? close->gameObject().GetComponent<Button>() : nullptr;
    }

    testing_support::TestWorld world;
    LogCapture log;
    content::Tapper tapper;
    PanelController* panel = nullptr;
    GameObject* hud = nullptr;
    GameObject* garage = nullptr;
    std::vector<std::string> sounds;
    int closes = 0;
    int garageRefreshes = 0;
};

}  // namespace

TEST(PanelController, TheLastPopupShrinksAwayThenThePanelHidesAndTheCanvasesComeBackAtOnce) {
    PanelWorld w;
    EXPECT_FALSE(w.Panel().activeSelf());
    w.panel->LoadPopup(popup::Pause, true, true, false);
    w.world.Frame();
    EXPECT_TRUE(w.Panel().activeSelf());
    EXPECT_TRUE(w.Panel().GetComponent<Image>()->enabled());
    EXPECT_FALSE(w.hud->activeSelf());
    EXPECT_FALSE(w.garage->activeSelf());
    EXPECT_EQ(w.panel->current(), popup::Pause);
    EXPECT_EQ(w.sounds, std::vector<std::string>{"PopupOpen"});

    GameObject* pause = w.panel->instance.get();
    w.panel->ClosePopup(true);
    EXPECT_TRUE(w.hud->activeSelf());
    EXPECT_TRUE(w.garage->activeSelf());
    EXPECT_EQ(w.garageRefreshes, 1);
    EXPECT_EQ(w.panel->current(), popup::None);
    // Still there while it shrinks.
    w.world.Step(0.1f);
    Ref<GameObject> shrinking = pause;
    ASSERT_TRUE(shrinking);
    // The canvases are back and the kind is None from the moment of the close; only the popup and
    // its panel stay for the shrink. The Ref turns false once the object is destroyed, which the
    // raw pointer could not show.
    EXPECT_LT(pause->transform().localScale().x, 1.0f);
    EXPECT_TRUE(w.Panel().activeSelf());
    w.world.Step(0.2f);
    EXPECT_FALSE(shrinking);
    EXPECT_FALSE(w.Panel().activeSelf());
    EXPECT_EQ(w.sounds.back(), "PopupClose");
}

TEST(PanelController, AKeptPopupWaitsHiddenBelowAndComesBackAtOnceWithTheCanvasStillHidden) {
    PanelWorld w;
    w.panel->LoadPopup(popup::Pause, true, true, false);
    GameObject* pause = w.panel->instance.get();
    // The frozen time stands for a paused game, so the close below has something to restore.
    Time::timeScale = 0.0f;
    w.panel->LoadPopup(popup::Setting, true, false, true);
    w.world.Frame();
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_EQ(w.panel->current(), popup::Setting);
    EXPECT_EQ(w.panel->openCount(), 2);

    w.panel->ClosePopup(true);
    // Every close gives the game its time back, also one that only reveals the popup below.
    EXPECT_EQ(Time::timeScale, 1.0f);
    EXPECT_TRUE(pause->activeSelf());
    // The revealed popup is at full size at once and does not grow in again.
    EXPECT_EQ(pause->transform().localScale(), Vector3::one());
    EXPECT_EQ(w.panel->current(), popup::Pause);
    // Setting did not ask to hide the canvases, but Pause did and is still open, so closing
    // Setting must not bring the HUD back.
    EXPECT_FALSE(w.hud->activeSelf());
    w.world.Frame();
    // With another popup below, the closed one goes without a shrink, so one frame later only
    // Pause is left.
    EXPECT_EQ(w.Children(), 1);

    w.panel->ClosePopup(true);
    EXPECT_TRUE(w.hud->activeSelf());
}

TEST(PanelController, APopupLoadedWithoutKeepingRemovesTheWholeStackHiddenOnesToo) {
    PanelWorld w;
    w.panel->LoadPopup(popup::Pause, true, true, false);
    w.panel->LoadPopup(popup::Setting, true, false, true);
    // The last argument decides what happens to the open popups: true keeps Pause below Setting,
    // false here clears both, including the hidden Pause.
    w.panel->LoadPopup(popup::Failed, true, true, false);
    w.world.Frame();
    EXPECT_EQ(w.Children(), 1);
    EXPECT_EQ(w.panel->openCount(), 1);
    EXPECT_EQ(w.panel->current(), popup::Failed);
    EXPECT_EQ(w.panel->lastOpened(), popup::Failed);
}

TEST(PanelController, AKindWithoutATemplateIsLoggedAndLeavesTheOpenPopupsAlone) {
    PanelWorld w;
    w.panel->LoadPopup(popup::Pause, true, true, false);
    w.world.Frame();
    // Revive has no entry in the popup table: it asks for the reward wheel, which is not there.
    w.panel->LoadPopup(popup::Revive, true, true, false);
    w.panel->LoadPopup(popup::SelectLevel, true, true, false);
    w.world.Frame();
    // The message names the template that was looked for and then the requested kind in brackets,
    // which differ for Revive.
    EXPECT_TRUE(w.log.Contains("Popup not found : SpinReward (Revive)"));
    EXPECT_TRUE(w.log.Contains("Popup not found : SelectLevel (SelectLevel)"));
    // Neither load asked to keep Pause, so it would have been removed had the template been found.
    // The lookup must therefore come before any removal.
    EXPECT_EQ(w.panel->current(), popup::Pause);
    EXPECT_EQ(w.Children(), 1);
    EXPECT_TRUE(w.Panel().activeSelf());
}

TEST(PanelController, APopupOpenedWhileTheLastOneShrinksKeepsThePanel) {
    PanelWorld w;
    w.panel->LoadPopup(popup::Pause, true, true, false);
    w.world.Frame();
    w.panel->ClosePopup(true);
    // The shrink lasts longer than this, so the next popup opens in the middle of it.
    w.world.Step(0.05f);
    w.panel->LoadPopup(popup::Completed, true, true, false);
    // Half a second is well past the end of the shrink, which would normally hide the panel. With
    // Completed open it must remove only its own popup.
    w.world.Step(0.5f);
    EXPECT_TRUE(w.Panel().activeSelf());
    EXPECT_EQ(w.panel->current(), popup::Completed);
    EXPECT_EQ(w.Children(), 1);
    EXPECT_EQ(w.panel->instance->transform().localScale(), Vector3::one());
}

TEST(PanelController, ATapOnAPopupThatIsClosingDoesNothing) {
    PanelWorld w;
    w.panel->LoadPopup(popup::Pause, true, true, false);
    w.world.Frame();
    // The pointer is taken before the tap, so the same button can be tried again while its popup
    // shrinks.
    Button* close = w.CloseButtonOnTop();
    ASSERT_TRUE(close);
    ASSERT_TRUE(w.tapper.Tap(*close));
    w.world.Frames(2);
    EXPECT_EQ(w.closes, 1);
    // The same button, while its popup shrinks away, takes no second press.
    EXPECT_FALSE(w.tapper.Tap(*close));
    w.panel->ClosePopup(true);  // a second close with nothing open only restores
    w.world.Step(0.5f);
    // This counts presses of the button; the direct ClosePopup above does not add to it.
    EXPECT_EQ(w.closes, 1);
    EXPECT_FALSE(w.Panel().activeSelf());
    EXPECT_TRUE(w.hud->activeSelf());
}

TEST(PanelController, TheClaimPopupGetsItsRewardAndAKeptCallerComesBackWhenItCloses) {
    PanelWorld w;
    w.panel->LoadPopup(popup::Failed, true, true, false);
    GameObject* fail = w.panel->instance.get();
    // The last argument keeps the caller: Failed is hidden under the claim popup and shown again
    // when that closes. The false before it reaches SetData as the ads flag.
    w.panel->ClaimReward(RewardType::GOLD, 1000, false, true);
    auto* claim = w.panel->instance->GetComponent<FakeClaim>();
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->calls, 1);
    EXPECT_EQ(claim->type, RewardType::GOLD);
    EXPECT_EQ(claim->number, 1000);
    EXPECT_FALSE(claim->ads);
    EXPECT_FALSE(fail->activeSelf());
    w.panel->ClosePopup(true);
    EXPECT_TRUE(fail->activeSelf());
    EXPECT_EQ(w.panel->current(), popup::Failed);
}

TEST(PanelController, ResumeClosesWithoutTheCloseSoundAndTheCountdownReleasesTheCarOnce) {
    PanelWorld w;
    auto* level = GameObject::Create("LevelController")->AddComponent<LevelController>();
    w.world.Frame();
    // The car is held by the level's own paused state and not by the time scale, so it stays held
    // after the scale goes back to 1.
    level->PauseCar(true);
    w.panel->LoadPopup(popup::Pause, true, true, false);
    Time::timeScale = 0.0f;
    w.world.Frame();
    w.sounds.clear();
    w.panel->StartCountdown();
    // The resume's own click is the only click; the count ticks instead of a close sound.
    EXPECT_EQ(std::count(w.sounds.begin(), w.sounds.end(), "PopupClose"), 0);
    // The first tick comes with the call itself, and the list was cleared before it, so a stray
    // sound would show up here.
    EXPECT_EQ(w.sounds, std::vector<std::string>{"CountdownTick"});
    EXPECT_EQ(Time::timeScale, 1.0f);
    ASSERT_TRUE(w.panel->countdown->activeSelf());
    auto* digit = w.panel->countdown->GetComponent<Text>();
    EXPECT_EQ(digit->text, "3");
    // The whole count from 3 ends between 1.4 and 1.6 seconds: the level is still paused at the
    // first and driving at the second.
    w.world.Step(1.4f);
    EXPECT_EQ(level->state(), LevelState::Paused);
    w.world.Step(0.2f);
    EXPECT_EQ(level->state(), LevelState::Driving);
}

TEST(PanelController, TheTimeBonusLabelFlashesPlusFiveAndHidesItself) {
    PanelWorld w;
    ASSERT_TRUE(w.panel->timerPickup);
    GameObject& label = w.panel->timerPickup->gameObject();
    EXPECT_FALSE(label.activeSelf());
    w.panel->TimePickup();
    EXPECT_TRUE(label.activeSelf());
    EXPECT_EQ(label.GetComponent<Text>()->text, "+5");
    // The wait is taken from the label's own constant plus a margin, so a change of the show time
    // does not break the test.
    w.world.Step(TimerPickUp::kShowSeconds + 0.1f);
    EXPECT_FALSE(label.activeSelf());
    // A clock picked up on the track shows it too.
    HazardPanel::standIn = nullptr;
    HazardPanel::TimePickup();
    EXPECT_TRUE(label.activeSelf());
}
