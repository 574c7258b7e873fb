// The garage: the splash hands over to it, it shows the record's car on the turntable,
// browses the catalog round in both directions, buys with gold once and only with enough,
// spins the turntable with a drag, and opens with the camera zoomed out.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>
#include <string>

#include "camera/CameraAspectRatioAdapter.h"
#include "content/ContentWorld.h"
#include "core/GarageHelper.h"
#include "core/record/RecordCodec.h"
#include "engine/Prefs.h"
#include "engine/Rendering.h"
#include "engine/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "garage/GarageCameraController.h"
#include "garage/GarageCarController.h"
#include "garage/GarageController.h"
#include "physics/Rigidbody.h"
#include "vehicle/VehicleController.h"

using namespace engine;
using content_test::ContentWorld;

namespace {

PlayerModel StoredRecord() {
    auto decoded = record::DecodeRecord(Prefs::GetString(Utility::RecordKey()));
    if (!decoded) throw std::runtime_error(decoded.message);
    return std::move(*decoded.record);
}

class GarageTest : public ::testing::Test {
protected:
    // Boots the game, lets `edit` change the record, then opens the garage and lets it arrive.
    GarageController& Open(const std::function<void(PlayerModel&)>& edit = {}) {
        PlayerModel& player = w.Boot();
        if (edit) edit(player);
        Utility::SaveGameData(player);
        w.world.Load("GarageScene");
        w.StepUntil([] { return GarageController::Instance && GarageController::Instance->arrived(); }, 3.0f);
        return *GarageController::Instance;
    }
    PlayerModel& Player() { return *GameController::Instance->_player; }

    ContentWorld w;
};

TEST_F(GarageTest, TheSplashOpensTheGarageAfterThreeSecondsWithTheRecordsCar) {
    PlayerModel& player = w.Boot();
    player.listCar.push_back(GarageHelper::GetCarInfo(5));
    player.currentCar = 5;
    w.world.Step(2.8f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "SplashScene");
    w.world.Step(0.4f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "GarageScene");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
    // The boot object came along; the copy the garage brings removed itself.
    ASSERT_TRUE(GameController::Instance);
    EXPECT_EQ(GameController::Instance->_player.get(), &player);
    EXPECT_EQ(FindObjectsOfType<GameController>().size(), 1u);

    w.world.Frames(2);
    auto garage = GarageController::Instance;
    ASSERT_TRUE(garage);
    EXPECT_EQ(garage->currentCar, 5);
    EXPECT_EQ(garage->txtCarName->text, "The Blaze");
    ASSERT_TRUE(garage->carInstance);
    EXPECT_TRUE(garage->carInstance->transform().IsChildOf(*garage->carModel));
    EXPECT_FALSE(GameController::Instance->firstLogin);
}

TEST_F(GarageTest, BrowsingWrapsAndSelectsOnlyOwnedCars) {
    GarageController& g = Open([](PlayerModel& p) { p.listCar.push_back(GarageHelper::GetCarInfo(12)); });
    EXPECT_EQ(g.currentCar, 1);
    g.PreCar();
    EXPECT_EQ(g.currentCar, 12);
    // Browsing onto an owned car selects it at once, in the store too.
    EXPECT_EQ(Player().currentCar, 12);
    EXPECT_EQ(StoredRecord().currentCar, 12);
    EXPECT_TRUE(g.btnStart->interactable);
    EXPECT_FALSE(g.ListPurchase->activeSelf());

    g.NextCar();
    EXPECT_EQ(g.currentCar, 1);
    g.NextCar();
    EXPECT_EQ(g.currentCar, 2);
    // Not owned: the buy group with the price, the play button off, the selection unchanged.
    EXPECT_EQ(Player().currentCar, 1);
    EXPECT_TRUE(g.ListPurchase->activeSelf());
    EXPECT_FALSE(g.btnStart->interactable);
    EXPECT_EQ(g.txtPrice->text, "40000");
    EXPECT_EQ(g.txtCarName->text, "The Bison");
    w.world.Frame();
    EXPECT_EQ(g.carModel->childCount(), 1) << "the car shown before is gone";
}

TEST_F(GarageTest, BuyingPaysOnceAndOnlyWithEnoughGold) {
    GarageController& g = Open([](PlayerModel& p) { p.currentGold = 20000 + 20150; });
    g.NextCar();
    g.NextCar();  // The Bandit, 20000
    ASSERT_EQ(g.currentCar, 3);
    w.log.Clear();

    g.OnBuyCar();
    g.OnBuyCar();  // the second tap of a double tap, with gold for a second car
    EXPECT_EQ(Player().currentGold, 20150);
    EXPECT_EQ(Player().currentCar, 3);
    EXPECT_TRUE(GarageController::Owns(3));
    EXPECT_EQ(Player().listCar.size(), 2u);
    EXPECT_TRUE(w.log.Contains("The Bandit is already owned; nothing paid"));
    EXPECT_EQ(g.txtGold->text, "20150");
    EXPECT_FALSE(g.ListPurchase->activeSelf());
    EXPECT_TRUE(g.btnStart->interactable);
    // Saved at once.
    PlayerModel stored = StoredRecord();
    EXPECT_EQ(stored.currentGold, 20150);
    EXPECT_EQ(stored.listCar.size(), 2u);

    g.PreCar();  // The Bison, 40000: too dear
    g.OnBuyCar();
    EXPECT_TRUE(w.log.Contains("Not enough gold for The Bison: 40000 needed, 20150 in hand"));
    EXPECT_EQ(Player().currentGold, 20150);
    EXPECT_FALSE(GarageController::Owns(2));
    EXPECT_EQ(Player().currentCar, 3);
}

TEST_F(GarageTest, GoldExactlyThePriceBuysAndLeavesNothing) {
    GarageController& g = Open([](PlayerModel& p) { p.currentGold = 40000; });
    g.NextCar();
    g.OnBuyCar();
    EXPECT_EQ(Player().currentGold, 0);
    EXPECT_TRUE(GarageController::Owns(2));
}

TEST_F(GarageTest, ACarOutsideTheCatalogInTheRecordShowsTheFirstCar) {
    GarageController& g = Open([](PlayerModel& p) { p.currentCar = 99; });
    EXPECT_TRUE(w.log.Contains(LogLevel::Warning, "The record's current car 99 is not in the catalog; showing car 1"));
    EXPECT_EQ(g.currentCar, 1);
    EXPECT_TRUE(g.carInstance);
    EXPECT_EQ(Player().currentCar, 1);
}

// Each show car is its own: a "View" point, no physics, and a body unlike every other's.
TEST_F(GarageTest, EveryCatalogCarHasADistinctShowCarWithAViewPoint) {
    std::set<std::string> looks;
    for (const CarModel& car : GarageHelper::GetListCar()) {
        SCOPED_TRACE(*car.carSource);
        const Template* tpl = Templates::Load("Car/CarGarage/" + *car.carSource);
        ASSERT_NE(tpl, nullptr);
        GameObject* go = Instantiate(*tpl);
        EXPECT_NE(go->transform().Find("View"), nullptr);
        EXPECT_TRUE(go->GetComponentsInChildren<Rigidbody>(true).empty());
        EXPECT_TRUE(go->GetComponentsInChildren<VehicleController>(true).empty());
        std::string look;
        for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>(true)) {
            const Bounds b = r->worldBounds();
            look += fmt::format("{:.2f},{:.2f},{:.2f},{:.2f},{:.2f};", r->material.color.r, r->material.color.g,
                                r->material.color.b, b.extents.x, b.extents.z);
        }
        EXPECT_TRUE(looks.insert(look).second) << "looks like another car";
        // The show car stands on the platform: its lowest point at the anchor.
        float lowest = 1e9f;
        for (MeshRenderer* r : go->GetComponentsInChildren<MeshRenderer>(true))
            lowest = std::min(lowest, r->worldBounds().min().y);
        EXPECT_NEAR(lowest, 0.0f, 0.05f);
        Destroy(go);
    }
}

TEST_F(GarageTest, ADragTurnsTheTurntableAndLetGoItSpinsOnThenSlows) {
    // Today's reward is claimed, so no popup covers the turntable.
    Open([](PlayerModel& p) { p.dailyReward = true; });
    auto* table = FindObjectOfType<GarageCarController>();
    ASSERT_NE(table, nullptr);
    // Off the buttons: low in the middle of the screen, below the car.
    const Vector2 start{960, 420};
    int frame = 0;
    Engine::inputHook = [&] {
        InputState& s = InputWriter::State();
        s.mouseHeld[0] = frame < 10;
        s.mousePosition = {start.x + 30.0f * static_cast<float>(std::min(frame, 9)), start.y};
        ++frame;
    };
    const Quaternion before = table->transform().rotation();
    w.world.Frames(10);
    EXPECT_GT(Quaternion::Angle(before, table->transform().rotation()), 20.0f);
    // A drag to the right turns it the negative way and sets the spin speed from the drag.
    EXPECT_EQ(table->direction(), -1);
    EXPECT_FLOAT_EQ(table->speed(), 6.0f);
    w.world.Frames(5);
    EXPECT_LT(table->speed(), 6.0f);
    w.world.Frames(120);
    EXPECT_FLOAT_EQ(table->speed(), table->MinSpeed);
    Engine::inputHook = nullptr;
}

TEST_F(GarageTest, TheCameraOpensWideClosesInAndKeepsItsHeightInBounds) {
    Open();
    auto* cam = FindObjectOfType<GarageCameraController>();
    ASSERT_NE(cam, nullptr);
    const float normal = cam->DefaultFieldOfView();
    // Open() ran about a second; the zoom holds wide for two.
    EXPECT_FLOAT_EQ(cam->garageCamera->fieldOfView, normal + 45.0f);
    w.world.Step(3.0f);
    EXPECT_FLOAT_EQ(cam->garageCamera->fieldOfView, normal);

    // A long vertical swipe can never push the height goal out of its range.
    int frame = 0;
    Engine::inputHook = [&] {
        Touch t;
        t.position = {900, 500.0f - 200.0f * static_cast<float>(frame)};
        t.phase = frame == 0 ? TouchPhase::Began : TouchPhase::Moved;
        InputWriter::State().touches = {t};
        ++frame;
    };
    w.world.Frames(20);
    EXPECT_FLOAT_EQ(cam->yPhaseTarget, 2.0f);
    Engine::inputHook = nullptr;
    InputWriter::State().touches.clear();
    // The camera looks at the car from the orbit's radius.
    const Vector3 toCar = cam->target->position() - cam->transform().position();
    EXPECT_GT(toCar.magnitude(), cam->radius * 0.9f);
}

}  // namespace
