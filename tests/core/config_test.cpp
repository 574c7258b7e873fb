/*
 * Pins the fixed tables of LocalConfig: the template name for each popup kind, the order of the
 * scenes, and the application id that must match the key of the saved record. The tests read
 * static data and need no world or setup.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/LocalConfig.h"
#include "core/Utility.h"

namespace {

struct PopupCase {
    popup kind;
    std::string name;
};

class GetPopupTest : public ::testing::TestWithParam<PopupCase> {};

}  // namespace

TEST_P(GetPopupTest, GivesTheTemplateName) {
    EXPECT_EQ(LocalConfig::GetPopup(GetParam().kind), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GetPopupTest,
    ::testing::Values(PopupCase{popup::Loading, "Loading"}, PopupCase{popup::Completed, "Complete"},
                      PopupCase{popup::Failed, "Fail"}, PopupCase{popup::Pause, "Pause"},
                      PopupCase{popup::SelectLevel, "SelectLevel"}, PopupCase{popup::Setting, "Setting"},
                      PopupCase{popup::DailyReward, "DailyReward"}, PopupCase{popup::Claim, "Claim"},
                      PopupCase{popup::SelectControl, "SelectControl"},
                      PopupCase{popup::SpinReward, "SpinReward"}, PopupCase{popup::ReviveAds, "ReviveAds"},
                      PopupCase{popup::Rate, "Rate"},
                      // No template of their own: the reward wheel's.
                      PopupCase{popup::None, "SpinReward"}, PopupCase{popup::Revive, "SpinReward"},
                      PopupCase{popup::TimeUp, "SpinReward"}, PopupCase{popup::Shop, "SpinReward"},
                      PopupCase{static_cast<popup>(99), "SpinReward"}));

TEST(LocalConfig, ScenesAreListedByThePositionsTheGameLoadsThem) {
    // Stops the test before the indexing below if the table has another size.
    ASSERT_EQ(LocalConfig::sceneName.size(), 3u);
    EXPECT_EQ(LocalConfig::sceneName[0], "SplashScene");
    EXPECT_EQ(LocalConfig::sceneName[1], "GarageScene");
    EXPECT_EQ(LocalConfig::sceneName[2], "MainScene");
}

TEST(LocalConfig, EachPopupKindHasAtMostOneTemplate) {
    // Compares each pair once by starting j after i: three entries give 0-1, 0-2 and 1-2. A kind
    // listed twice would make its template ambiguous.
    for (std::size_t i = 0; i < LocalConfig::lstPopup.size(); ++i)
        for (std::size_t j = i + 1; j < LocalConfig::lstPopup.size(); ++j)
            EXPECT_NE(LocalConfig::lstPopup[i].first, LocalConfig::lstPopup[j].first) << i << " and " << j;
}

// RecordKey is also the key under which the player record is stored, so changing it to follow a
// new application id would leave existing saves under the old key.
TEST(LocalConfig, TheRatingPromptOpensTheGameWhoseRecordIsSaved) {
    EXPECT_EQ(std::string(LocalConfig::APPID_ANDROID), Utility::RecordKey());
}
