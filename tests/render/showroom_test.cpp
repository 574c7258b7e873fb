// The garage's showroom on a real frame at each quality: the car on the turntable is clearly lit
// and the floor and walls around it read, rather than sinking into black.

#include "content/Content.h"
#include "core/GameController.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "garage/GarageController.h"
#include "render_support.h"

namespace render_test {
namespace {

using namespace engine;

constexpr int kW = 960;
constexpr int kH = 540;

class ShowroomTest : public RenderTest, public ::testing::WithParamInterface<int> {};

// The mean of r + g + b over a rectangle of the frame.
int MeanBrightness(const render::Pixels& frame, int x0, int y0, int x1, int y1) {
    long sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb c = PixelAt(frame, x, y);
            sum += c.r + c.g + c.b;
        }
    return static_cast<int>(sum / ((x1 - x0) * (y1 - y0)));
}

TEST_P(ShowroomTest, TheCarFloorAndWallsAreLit) {
    Random::InitState(1);
    content::RegisterContent();
    SceneManager::LoadSceneImmediate(content::FirstSceneName());
    world_->Frames(3);
    ASSERT_TRUE(GameController::Instance && GameController::Instance->_player);
    GameController::Instance->_player->dailyReward = true;
    SceneManager::LoadSceneImmediate("GarageScene");
    world_->Step(4.5f);
    ASSERT_TRUE(GarageController::Instance);
    RenderSettings::qualityLevel = GetParam();
    RenderSettings::resolutionScale = 1.0f;

    render::Pixels frame = Draw(kW, kH);
    Save(frame, "showroom-quality-" + std::to_string(GetParam()));
    // The floor in front of the turntable, left of the PLAY button and above the banner.
    int floor = MeanBrightness(frame, kW / 8, kH * 13 / 16, kW / 3, kH * 7 / 8);
    // The far wall over the car's roof, under the light strips.
    int wall = MeanBrightness(frame, kW / 3, kH / 4, kW * 2 / 3, kH / 3);
    RecordProperty("floor", floor);
    RecordProperty("wall", wall);
    EXPECT_GT(floor, 240) << "the floor reads as a floor";
    EXPECT_GT(wall, 130) << "the walls stand out from black";
    // The Comet's red paint, lit: bright red over much of the middle of the screen.
    auto litRed = [](Rgb c) { return c.r > 150 && c.r > 2 * c.g && c.r > 2 * c.b; };
    EXPECT_GT(CountPixels(frame, kW / 4, kH / 4, kW * 3 / 4, kH * 3 / 4, litRed), 6000);
}

INSTANTIATE_TEST_SUITE_P(Qualities, ShowroomTest, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace render_test
