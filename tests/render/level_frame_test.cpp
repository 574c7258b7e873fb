// The real level scene of level 1 after three seconds of the autopilot, drawn by the real
// renderer and read back: the track, the car, the sky and the HUD must all be on screen.

#include <set>

#include "content/Autopilot.h"
#include "content/Content.h"
#include "core/GameController.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "level/LevelController.h"
#include "render_support.h"

namespace render_test {
namespace {

using namespace engine;

class LevelFrameTest : public RenderTest {
protected:
    void TearDown() override {
        Engine::inputHook = nullptr;
        RenderTest::TearDown();
    }
};

TEST_F(LevelFrameTest, LevelOneAfterThreeSecondsOfAutopilotShowsTrackCarSkyAndHud) {
    Random::InitState(1);
    content::RegisterContent();
    content::Autopilot pilot;
    Engine::inputHook = [&] {
        if (pilot.attached()) pilot.WriteInput(InputWriter::State());
    };
    SceneManager::LoadSceneImmediate(content::FirstSceneName());
    world_->Frames(3);
    ASSERT_TRUE(GameController::Instance && GameController::Instance->_player);
    GameController::Instance->_player->currentLevel = 1;
    SceneManager::LoadScene("MainScene");
    world_->Frame();
    pilot.Attach();
    world_->Step(3.0f);
    ASSERT_TRUE(LevelController::Instance);
    ASSERT_TRUE(LevelController::Instance->car);

    render::Pixels frame = Draw();
    Save(frame, "level1_autopilot_3s");

    std::set<int> colours;
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
        colours.insert(frame.rgba[i] << 16 | frame.rgba[i + 1] << 8 | frame.rgba[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "the frame is (nearly) one colour";

    // The asphalt under the car fills much of the lower half, lit and fogged a little.
    auto road = [](Rgb c) { return c.r < 110 && c.g < 110 && c.b < 120 && std::abs(c.r - c.g) < 14 && c.r > 25; };
    EXPECT_GT(CountPixels(frame, 0, kHeight / 2, kWidth, kHeight, road), kWidth * kHeight / 12);
    // The top of the view is sky: blue above everything else.
    auto sky = [](Rgb c) { return c.b > 170 && c.b > c.r + 30; };
    EXPECT_GT(CountPixels(frame, 0, 0, kWidth, kHeight / 8, sky), kWidth * (kHeight / 8) / 2);
    // The car is red, in the middle of the lower half.
    auto red = [](Rgb c) { return c.r > 150 && c.g < 80 && c.b < 80; };
    EXPECT_GT(CountPixels(frame, kWidth / 3, kHeight / 2, kWidth * 2 / 3, kHeight, red), 300);
    // The HUD: white label ink in the time panel at the top centre.
    auto ink = [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    EXPECT_GT(CountPixels(frame, kWidth / 2 - 70, 0, kWidth / 2 + 70, kHeight / 8, ink), 40);
}

}  // namespace
}  // namespace render_test
