// The game's own screens drawn both ways, cut (what opaque panels hide left out, panels on one
// colour drawn as that colour) and whole in plain painter's order: the HUD, every popup over a
// running level and the garage menu must come out the same, a rounding step of one level at
// most on a few edge pixels.

#include <algorithm>
#include <utility>

#include "content/Content.h"
#include "core/GameController.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "render_support.h"
#include "ui/PanelController.h"

namespace render_test {
namespace {

using namespace engine;

constexpr int kW = 960;
constexpr int kH = 540;

class UiPassScreensTest : public RenderTest {
protected:
    void TearDown() override {
        renderer().ui().SetCutCovered(true);
        RenderTest::TearDown();
    }
    void Boot() {
        Random::InitState(1);
        content::RegisterContent();
        SceneManager::LoadSceneImmediate(content::FirstSceneName());
        world_->Frames(3);
        ASSERT_TRUE(GameController::Instance && GameController::Instance->_player);
        GameController::Instance->_player->dailyReward = true;
    }
    // Both pictures of the screen as it stands, and how many covered boxes the cut one drew.
    void Compare(const std::string& name, int coveredAtLeast) {
        renderer().ui().SetCutCovered(false);
        render::Pixels whole = Draw(kW, kH);
        renderer().ui().SetCutCovered(true);
        render::Pixels cut = Draw(kW, kH);
        ASSERT_EQ(whole.rgba.size(), cut.rgba.size());
        int most = 0;
        size_t differing = 0;
        for (size_t i = 0; i < cut.rgba.size(); ++i) {
            const int d = std::abs(whole.rgba[i] - cut.rgba[i]);
            most = std::max(most, d);
            differing += d != 0;
        }
        EXPECT_LE(most, 1) << name;
        EXPECT_LT(differing, cut.rgba.size() / 200) << name << ": only a few edge pixels may round the other way";
        EXPECT_GE(renderer().ui().lastPass().coveredBoxes, coveredAtLeast) << name;
    }
};

TEST_F(UiPassScreensTest, TheHudAndEveryPopupOverALevelComeOutTheSame) {
    Boot();
    GameController::Instance->_player->currentLevel = 1;
    SceneManager::LoadSceneImmediate("MainScene");
    world_->Step(0.5f);
    ASSERT_TRUE(PanelController::Instance);
    Compare("hud", 1);
    const std::pair<popup, const char*> kinds[] = {
        {popup::Pause, "pause"},           {popup::Completed, "complete"},  {popup::Failed, "fail"},
        {popup::ReviveAds, "revive"},      {popup::Setting, "settings"},    {popup::SelectLevel, "level selection"},
        {popup::DailyReward, "daily reward"}};
    for (auto [kind, name] : kinds) {
        PanelController::Instance->LoadPopup(kind, true, false, false);
        world_->Step(0.6f);
        // The window's frame and face at least.
        Compare(name, 2);
    }
}

TEST_F(UiPassScreensTest, TheGarageMenuComesOutTheSame) {
    Boot();
    SceneManager::LoadSceneImmediate("GarageScene");
    world_->Step(4.5f);
    Compare("garage", 1);
}

}  // namespace
}  // namespace render_test
