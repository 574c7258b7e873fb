// The icons drawn in code: each one is there, readable, and shaped as its name says.

#include <gtest/gtest.h>

#include <set>

#include "render/Icons.h"

namespace {

using engine::Vector2;
using render::FindIcon;

// The share of the unit square an icon covers, sampled on a grid.
float Coverage(const render::Icon& icon) {
    // A 64 by 64 grid gives 4096 samples, taken at cell centres so that none falls on the border
    // of the unit square.
    int hits = 0, n = 64;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (icon.Covers({(static_cast<float>(x) + 0.5f) / static_cast<float>(n), (static_cast<float>(y) + 0.5f) / static_cast<float>(n)}))
                ++hits;
    return static_cast<float>(hits) / static_cast<float>(n * n);
}

TEST(IconsTest, EveryNamedIconIsThereAndReadable) {
    // A new built-in icon has to be added here too, or the count at the end of the test no longer
    // matches.
    const char* names[] = {"arrow_left", "arrow_right", "arrow_up", "arrow_down", "pedal_gas", "pedal_brake", "nitro",
                           "pause", "play", "coin", "star", "lock", "steering_wheel", "close", "check", "retry",
                           "home", "settings", "circle", "magnet", "clock", "gift", "car", "sound", "music",
                           "video", "cart"};
    // A set, so that a name listed twice cannot make up for one that was left out.
    std::set<std::string> seen;
    for (const char* name : names) {
        const render::Icon* icon = FindIcon(name);
        // Stops the whole test, not just this round of the loop, because the pointer is
        // dereferenced next.
        ASSERT_NE(icon, nullptr) << name;
        float c = Coverage(*icon);
        // Neither a speck nor a filled square.
        EXPECT_GT(c, 0.08f) << name;
        // With 4096 samples the two limits let through icons covering 328 to 3276 of them.
        EXPECT_LT(c, 0.8f) << name;
        seen.insert(name);
    }
    EXPECT_EQ(seen.size(), render::BuiltInIcons().size()) << "every built-in icon is listed here";
    // An unknown name gives null, which callers have to check for before using the result.
    EXPECT_EQ(FindIcon("no_such_icon"), nullptr);
}

// One probe of one icon: the point lies in the unit square with y pointing up, and the reason is
// printed when the probe fails.
struct ShapeCase {
    const char* icon;
    Vector2 point;
    bool covered;
    const char* why;
};

class IconShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Runs once for each case in the list below, so a wrong shape is reported by its own icon and
// reason without hiding the others.
TEST_P(IconShapeTest, CoversWhereItShould) {
    const ShapeCase& c = GetParam();
    const render::Icon* icon = FindIcon(c.icon);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->Covers(c.point), c.covered) << c.icon << ": " << c.why;
}

// Points are picked where a mirrored, flipped or filled-in shape would give another answer. Going
// up the coin at x = 0.5, the expected result alternates: rim at 0.07, groove at 0.15, face at
// 0.2, slot at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Shapes, IconShapeTest,
    ::testing::Values(ShapeCase{"arrow_left", {0.15f, 0.5f}, true, "the tip points left"},
                      ShapeCase{"arrow_left", {0.85f, 0.85f}, false, "nothing at the top right"},
                      ShapeCase{"arrow_right", {0.85f, 0.5f}, true, "the tip points right"},
                      ShapeCase{"arrow_right", {0.15f, 0.85f}, false, "nothing at the top left"},
                      ShapeCase{"arrow_up", {0.5f, 0.85f}, true, "the tip points up"},
                      ShapeCase{"arrow_down", {0.5f, 0.15f}, true, "the tip points down"},
                      ShapeCase{"pause", {0.5f, 0.5f}, false, "a gap between the bars"},
                      ShapeCase{"pause", {0.34f, 0.5f}, true, "the left bar"},
                      ShapeCase{"coin", {0.5f, 0.5f}, false, "the slot in the middle"},
                      ShapeCase{"coin", {0.5f, 0.2f}, true, "the face"},
                      ShapeCase{"coin", {0.5f, 0.15f}, false, "the groove inside the rim"},
                      ShapeCase{"coin", {0.5f, 0.07f}, true, "the rim"},
                      ShapeCase{"steering_wheel", {0.5f, 0.5f}, true, "the hub"},
                      ShapeCase{"steering_wheel", {0.3f, 0.7f}, false, "open between hub and rim"},
                      ShapeCase{"steering_wheel", {0.5f, 0.95f}, true, "the rim"},
                      ShapeCase{"lock", {0.5f, 0.33f}, false, "the keyhole"},
                      ShapeCase{"lock", {0.3f, 0.25f}, true, "the body"},
                      ShapeCase{"lock", {0.5f, 0.64f}, false, "inside the shackle"},
                      ShapeCase{"lock", {0.5f, 0.76f}, true, "the shackle"},
                      ShapeCase{"star", {0.5f, 0.48f}, true, "the middle"},
                      ShapeCase{"star", {0.5f, 0.93f}, true, "the top point"},
                      ShapeCase{"star", {0.12f, 0.9f}, false, "between the points"},
                      ShapeCase{"nitro", {0.5f, 0.9f}, true, "the flame's tip"},
                      ShapeCase{"nitro", {0.5f, 0.36f}, false, "the hollow"},
                      ShapeCase{"retry", {0.5f, 0.18f}, true, "the arc"},
                      ShapeCase{"retry", {0.5f, 0.5f}, false, "the middle is open"}));

TEST(IconAtlasTest, EachIconHasItsOwnCell) {
    render::IconAtlas atlas = render::BuildIconAtlas(32);
    ASSERT_EQ(atlas.uv.size(), render::BuiltInIcons().size());
    // One alpha entry for each atlas pixel, which is what a lookup by x and y depends on.
    EXPECT_EQ(atlas.alpha.size(), static_cast<size_t>(atlas.width * atlas.height));
    for (const auto& [name, uv] : atlas.uv) {
        EXPECT_LT(uv.u0, uv.u1);
        EXPECT_LT(uv.v0, uv.v1);
        EXPECT_GE(uv.u0, 0.0f);
        EXPECT_LE(uv.u1, 1.0f);
        // No other icon overlaps this one.
        for (const auto& [other, o] : atlas.uv) {
            // An icon's rectangle overlaps itself, so comparing it with itself would fail the
            // check below.
            if (other == name) continue;
            // Two rectangles are apart when one ends before the other begins on at least one axis.
            // The equal signs let neighbouring cells share an edge.
            EXPECT_TRUE(o.u1 <= uv.u0 || o.u0 >= uv.u1 || o.v1 <= uv.v0 || o.v0 >= uv.v1) << name << " " << other;
        }
    }
    // The picture matches the shapes: the play triangle's middle is inked, its corner blank.
    const render::UvRect& play = atlas.uv.at("play");
    // Takes a position inside the play cell as fractions and turns it into an atlas pixel by way
    // of the cell's uv rectangle. Fractions must stay below 1: the cast truncates, so 1 could land
    // on the first pixel past the cell.
    auto sample = [&](float u, float v) {
        int x = static_cast<int>((play.u0 + (play.u1 - play.u0) * u) * static_cast<float>(atlas.width));
        int y = static_cast<int>((play.v0 + (play.v1 - play.v0) * v) * static_cast<float>(atlas.height));
        return atlas.At(x, y);
    };
    // Exact values can be asked for because both points lie well away from the triangle's smoothed
    // edge.
    EXPECT_EQ(sample(0.5f, 0.5f), 255);
    EXPECT_EQ(sample(0.9f, 0.9f), 0);
}

}  // namespace
