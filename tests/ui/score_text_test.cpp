// The counting label: 30 % of the remaining distance per frame, standing still while the game
// is frozen, one tick per visible change, and "NextAnimation" sent upwards when it arrives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/ui/Text.h"
#include "support/TestWorld.h"
#include "ui/ScoreText.h"

using namespace engine;

namespace {

// Counts a label up frame by frame and checks its text, its value and the messages it sends. Label
// builds a parent with the message counter and a child with the text and the score, so a message
// sent upwards from the child reaches the counter. set_Value gives the target, Play starts the
// count, and Value() tells how far it has come.
struct MessageCounter : Component {
    void OnMessage(std::string_view m) override {
        if (m == "NextAnimation") count += 1;
    }
    int count = 0;
};

struct Label {
    Label() {
        parent = GameObject::Create("Popup");
        counter = parent->AddComponent<MessageCounter>();
        GameObject* go = GameObject::Create("Count", &parent->transform());
        text = go->AddComponent<Text>();
        score = go->AddComponent<ScoreText>();
    }
    GameObject* parent;
    MessageCounter* counter;
    Text* text;
    ScoreText* score;
};

}  // namespace

TEST(ScoreText, CountsUpWithItsPrefixAndSuffixAndReportsOnceWhenItArrives) {
    testing_support::TestWorld world;
    Label l;
    world.Frame();
    l.score->PostText = "/30";
    l.score->set_Value(12.0f);
    l.score->Play();
    std::vector<std::string> shown;
    // The limit of 120 frames ends the loop even if the label does not arrive.
    for (int i = 0; i < 120 && l.score->animating(); ++i) {
        world.Frame();
        if (shown.empty() || shown.back() != l.text->text) shown.push_back(l.text->text);
    }
    EXPECT_EQ(l.text->text, "12/30");
    // Steps of 30 % alone leave 12 * 0.7^n after n frames, so the label has to settle on the
    // target itself for this to be exact.
    EXPECT_EQ(l.score->Value(), 12.0f);
    EXPECT_EQ(l.counter->count, 1);
    // 30 % of the way in the first frame: 3.6 shows as 4.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front(), "4/30");
    world.Frames(30);
    // Thirty more frames at the target must not send the message again.
    EXPECT_EQ(l.counter->count, 1);
}

TEST(ScoreText, StandsStillWhileTheGameIsFrozen) {
    testing_support::TestWorld world;
    Label l;
    world.Frame();
    l.score->set_Value(900.0f);
    l.score->Play();
    Time::timeScale = 0.0f;
    world.Frames(20);
    EXPECT_EQ(l.score->Value(), 0.0f);
    EXPECT_TRUE(l.score->animating());
    // timeScale is a global, so it goes back to 1 both for the count to resume and for later
    // tests.
    Time::timeScale = 1.0f;
    world.Frames(120);
    EXPECT_EQ(l.text->text, "900");
}

TEST(ScoreText, ATargetEqualToTheValueReportsAtOnceWhenPlayed) {
    testing_support::TestWorld world;
    Label l;
    world.Frame();
    l.score->set_Value(0.0f);
    l.score->Play();
    // No frame runs between Play and this check, so the message must be sent from within Play.
    EXPECT_EQ(l.counter->count, 1);
    EXPECT_FALSE(l.score->animating());
}
