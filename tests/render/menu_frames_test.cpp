// The splash, the garage and its popups drawn by the real renderer and read back: each screen
// shows what a player must see, and the pictures are left for a person to look at.

#include "content/Content.h"
#include "core/GameController.h"
#include "engine/Engine.h"
#include "engine/Random.h"
#include "engine/Rendering.h"
#include "engine/Scene.h"
#include "garage/GarageController.h"
#include "render/Renderer.h"
#include "render_support.h"
#include "ui/PanelController.h"

namespace render_test {
namespace {

using namespace engine;

constexpr int kW = 960;
constexpr int kH = 540;

class MenuFrameTest : public RenderTest {
protected:
    void Boot() {
        Random::InitState(1);
        content::RegisterContent();
        SceneManager::LoadSceneImmediate(content::FirstSceneName());
        world_->Frames(3);
        ASSERT_TRUE(GameController::Instance && GameController::Instance->_player);
    }
    // The garage with today's reward claimed, after its opening zoom.
    void Garage() {
        Boot();
        GameController::Instance->_player->dailyReward = true;
        SceneManager::LoadSceneImmediate("GarageScene");
        world_->Step(4.5f);
        ASSERT_TRUE(GarageController::Instance);
    }
    render::Pixels Open(popup kind, bool keep = false, float settle = 0.6f) {
        PanelController::Instance->LoadPopup(kind, true, false, keep);
        world_->Step(settle);
        return Draw(kW, kH);
    }
};

bool Orange(Rgb c) { return c.r > 200 && c.g > 100 && c.g < 190 && c.b < 80; }
bool WindowBlue(Rgb c) { return c.r < 45 && c.g < 50 && c.b > 40 && c.b < 80; }

TEST_F(MenuFrameTest, TheSplashShowsTheTitle) {
    Boot();
    render::Pixels frame = Draw(kW, kH);
    Save(frame, "menu_splash");
    EXPECT_GT(CountPixels(frame, kW / 4, kH / 4, kW * 3 / 4, kH / 2, Orange), 2000);
}

TEST_F(MenuFrameTest, TheGarageShowsTheCarOnTheTurntableAndItsMenu) {
    Garage();
    render::Pixels frame = Draw(kW, kH);
    Save(frame, "menu_garage");
    // The Comet is red, in the middle of the screen.
    auto red = [](Rgb c) { return c.r > 70 && c.r > 2 * c.g && c.r > 2 * c.b; };
    EXPECT_GT(CountPixels(frame, kW / 4, kH / 4, kW * 3 / 4, kH * 3 / 4, red), 3000);
    // The green PLAY button at the bottom right.
    auto green = [](Rgb c) { return c.g > 150 && c.r < 90 && c.b < 110; };
    EXPECT_GT(CountPixels(frame, kW * 3 / 4, kH * 5 / 8, kW, kH, green), 1500);
}

TEST_F(MenuFrameTest, ThePopupsOfTheGarage) {
    Garage();
    struct Shot {
        popup kind;
        const char* name;
        bool keep;
        float settle;
    };
    const Shot shots[] = {
        {popup::SelectLevel, "menu_level_select", false, 0.6f},
        {popup::DailyReward, "menu_daily_reward", false, 0.6f},
        {popup::SpinReward, "menu_reward_wheel", false, 1.6f},
        {popup::Setting, "menu_settings", false, 0.6f},
        {popup::SelectControl, "menu_control_choice", true, 0.6f},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        render::Pixels frame = Open(s.kind, s.keep, s.settle);
        Save(frame, s.name);
        EXPECT_EQ(PanelController::Instance->current(), s.kind);
        // The popup's dark blue window fills much of the screen, framed in orange.
        EXPECT_GT(CountPixels(frame, 0, 0, kW, kH, WindowBlue), kW * kH / 6);
        EXPECT_GT(CountPixels(frame, 0, 0, kW, kH, Orange), 1500);
    }
}

TEST_F(MenuFrameTest, TheBannerStandsAlongTheBottomOfTheGarage) {
    Garage();
    render::Pixels frame = Draw(kW, kH);
    Save(frame, "menu_banner");
    // The banner's light face in the bottom strip, in the middle.
    auto light = [](Rgb c) { return c.r > 225 && c.g > 225 && c.b > 215; };
    EXPECT_GT(CountPixels(frame, kW / 3, kH - kH / 20, kW * 2 / 3, kH, light), kW / 3 * (kH / 20) / 3);
}

TEST_F(MenuFrameTest, LowQualityDrawsTheSceneAtALowerResolution) {
    Garage();
    GameController::Instance->SetQuality(3);
    Draw(kW, kH);
    const int high = renderer().sceneWidth();
    GameController::Instance->SetQuality(1);
    Save(Draw(kW, kH), "menu_garage_low");
    const int low = renderer().sceneWidth();
    EXPECT_EQ(high, kW);
    EXPECT_NEAR(low, kW * 0.6, 2.0);
    GameController::Instance->SetQuality(2);
}

}  // namespace
}  // namespace render_test
