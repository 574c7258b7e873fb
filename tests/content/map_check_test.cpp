// The map check and the generator: every shipped map is playable and drives in order from its
// start line, a map listed by distance from the start (as the authoring scene writes it) drives
// the same way, and the generator's maps are clean, repeatable and harder as the level rises.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/Content.h"
#include "content/MapCheck.h"
#include "content/MapGenerator.h"
#include "content/PieceShapes.h"
#include "content/TrackPath.h"
#include "engine/Resources.h"
#include "level/MapWriter.h"

using namespace content;

namespace {

LevelData ShippedMap(int level) {
    auto text = engine::Resources::LoadText("Level/Level" + std::to_string(level + 2));
    if (!text) throw std::runtime_error("no map for level " + std::to_string(level));
    return ParseLevelData(*text);
}

}  // namespace

TEST(MapCheck, EveryCatalogLevelHasAPlayableMap) {
    RegisterContent();
    for (int level = 1; level <= 103; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const MapReport r = CheckMap(ShippedMap(level));
        EXPECT_TRUE(r.ok()) << (r.faults.empty() ? "" : r.faults.front());
        EXPECT_TRUE(r.finishReached);
        EXPECT_GT(r.coins, 0);
        EXPECT_GE(r.checkpoints, 1);
    }
}

TEST(MapCheck, ADistanceOrderedMapDrivesInRoadOrder) {
    RegisterContent();
    // A road that turns back on itself: by distance from the start its pieces come in another order.
    TrackBuilder t;
    t.Road("StartLine").Road("Road40").Road("CurveRight").Road("CurveRight").Road("Road40").Road("Road20");
    t.Road("FinishLine");
    const LevelData laid = t.Build();
    const LevelData sorted = SortPieces(laid);
    std::vector<std::string> sortedNames;
    for (const PieceData& p : sorted.Pieces) sortedNames.push_back(*p.name);
    ASSERT_NE(sortedNames.back(), "FinishLine") << "the sample should be out of road order";

    const std::vector<RoadStep> order = DrivingOrder(sorted);
    ASSERT_EQ(order.size(), laid.Pieces.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(*sorted.Pieces[order[i].index].name, *laid.Pieces[i].name);
    EXPECT_TRUE(CheckMap(sorted).ok());
    // The autopilot's line is the same whichever order the file lists.
    const TrackPath a = TrackPath::FromMap(laid, nullptr);
    const TrackPath b = TrackPath::FromMap(sorted, nullptr);
    ASSERT_EQ(a.points().size(), b.points().size());
    EXPECT_LT(engine::Vector3::Distance(a.points().back().position, b.points().back().position), 1e-3f);
}

TEST(MapGenerator, MapsAreCleanRepeatableAndHarderAsTheLevelRises) {
    RegisterContent();
    MapReport easy, hard;
    for (int difficulty : {4, 30, 70, 103}) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        const LevelData map = GenerateMap(17, RecipeFor(difficulty));
        EXPECT_EQ(WriteLevelData(map), WriteLevelData(GenerateMap(17, RecipeFor(difficulty))));
        const MapReport r = CheckMap(map);
        EXPECT_TRUE(r.ok()) << (r.faults.empty() ? "" : r.faults.front());
        EXPECT_GE(r.length, RecipeFor(difficulty).length - 30.0f);
        if (difficulty == 4) easy = r;
        if (difficulty == 103) hard = r;
    }
    EXPECT_GT(hard.length, easy.length * 1.8f);
    EXPECT_GT(hard.curves, easy.curves * 3);
    EXPECT_GT(hard.jumps, easy.jumps);
    EXPECT_GT(hard.pieces["Obstacle"], easy.pieces["Obstacle"]);
    EXPECT_NE(WriteLevelData(GenerateMap(1, RecipeFor(50))), WriteLevelData(GenerateMap(2, RecipeFor(50))));
}
