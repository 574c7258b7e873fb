// The showcase map: one of every hazard and prop on one track, played from start to finish by
// the autopilot through the player's own controls. The checks read the run as it went (what
// the telemetry line reports every physics step), not the pieces' code.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "ContentWorld.h"
#include "content/Showcase.h"
#include "content/TrackBuilder.h"
#include "driving/CarExplosion.h"
#include "physics/Rigidbody.h"
#include "driving/NitroButton.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "level/FailPlane.h"
#include "track/Hazards.h"
#include "track/Pickups.h"

using namespace engine;
using content_test::ContentWorld;

namespace {

std::string ShowcaseText() { return Resources::LoadText(std::string("Level/") + content::kShowcaseMap).value_or(""); }

// One physics step of the run, as the telemetry line has it.
struct Sample {
    float t = 0, y = 0, speed = 0, tank = 0, clock = 0;
    bool nitro = false;
    int broken = 0;
};

}  // namespace

TEST(Showcase, TheMapFileHoldsTheLayout) {
    const std::string expected = WriteLevelData(content::ShowcaseLayout());
    if (std::getenv("KESTROVA_WRITE_SHOWCASE")) {
        std::ofstream(Paths::DataDir() / "Level" / (std::string(content::kShowcaseMap) + ".xml")) << expected;
    }
    EXPECT_EQ(ShowcaseText(), expected) << "regenerate with KESTROVA_WRITE_SHOWCASE=1";
}

TEST(Showcase, EveryNewPieceIsOnIt) {
    const LevelData map = content::ShowcaseLayout();
    std::set<std::string> names;
    for (const PieceData& p : map.Pieces) names.insert(p.name.value_or(""));
    for (const char* piece : {"BoostPad", "Gate", "RockFall", "Crate", "Barrier", "Clock", "NosTub", "NosBar", "FixItem",
                              "Accident", "Elevator", "Ferry", "CrumblingSign", "SurpriseArch", "Squirrel", "Corridor",
                              "LEDChain", "LEDLamp", "Spinner", "HitSparks", "MountainClouds", "FogBank",
                              "DecorationBase", "Meteor"})
        EXPECT_TRUE(names.count(piece)) << piece;
}

TEST(Showcase, TheAutopilotFinishesItUsingEveryHazardOnTheWay) {
    ContentWorld w;
    Resources::SetTextOverride("Level/Level3", ShowcaseText());
    LevelController& level = w.Play(1);
    w.Autopilot();
    FailPlane* plane = FindObjectOfType<FailPlane>(true);
    std::vector<FragileObject*> fragiles = FindObjectsOfType<FragileObject>(true);
    ASSERT_EQ(fragiles.size(), 2u);

    std::vector<Sample> run;
    Engine::afterFixedStepHook = [&] {
        Sample s;
        s.t = Time::fixedTime;
        if (VehicleController* car = w.Car()) {
            s.y = car->transform().position().y;
            s.speed = car->speed();
            s.nitro = car->nitroInput > 0.0f;
        }
        if (NitroButton* tank = FindObjectOfType<NitroButton>()) s.tank = tank->currentNitro;
        s.clock = level.timeLevel;
        for (FragileObject* f : fragiles) s.broken += f->mIsBroken;
        run.push_back(s);
    };
    const bool ended = w.StepUntil(
        [&] { return level.state() == LevelState::Finished || level.state() == LevelState::Failed; }, 150.0f);
    Engine::afterFixedStepHook = nullptr;
    ASSERT_TRUE(ended) << "stuck " << w.pilot.progress() << " m along the " << w.pilot.path().length() << " m line";
    EXPECT_EQ(level.state(), LevelState::Finished);
    EXPECT_EQ(plane->catchCount(), 0);
    EXPECT_EQ(level.reviveOffers(), 0);
    for (const LogEntry& e : w.log.entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
    ASSERT_GT(run.size(), 100u);

    // Nitro drains the tank while held and it refills otherwise.
    int drainingSteps = 0, refillingSteps = 0, nitroSteps = 0;
    for (size_t i = 1; i < run.size(); ++i) {
        if (run[i].nitro) ++nitroSteps;
        if (run[i].nitro && run[i].tank < run[i - 1].tank) ++drainingSteps;
        if (!run[i].nitro && run[i].tank > run[i - 1].tank && run[i].tank - run[i - 1].tank < 0.1f) ++refillingSteps;
    }
    EXPECT_GT(nitroSteps, 25) << "the autopilot used nitro";
    EXPECT_GT(drainingSteps, nitroSteps / 2);
    EXPECT_GT(refillingSteps, 500);
    bool tubFilled = false;
    for (size_t i = 1; i < run.size(); ++i) tubFilled |= run[i].tank - run[i - 1].tank > 3.0f;
    EXPECT_TRUE(tubFilled) << "the nitro tub filled the tank at once";

    // The boost pad: one step with a jump in speed far beyond what the engine gives.
    float bestJump = 0;
    for (size_t i = 1; i < run.size(); ++i) bestJump = std::max(bestJump, run[i].speed - run[i - 1].speed);
    EXPECT_GT(bestJump, 1.2f);

    // The elevator carried the car up ten metres, slowly, standing.
    float top = -1e9f;
    for (const Sample& s : run) top = std::max(top, s.y);
    EXPECT_GT(top, 9.0f);
    int carried = 0;
    for (size_t i = 1; i < run.size(); ++i)
        if (run[i].y - run[i - 1].y > 0.02f && std::fabs(run[i].speed) < 1.0f) ++carried;
    EXPECT_GT(carried, 50) << "the car rose while standing on the platform";

    // Both breakable objects lie in pieces.
    EXPECT_EQ(run.back().broken, 2);

    // The clock pick-up: the run clock jumped back by the bonus once.
    int jumps = 0;
    for (size_t i = 1; i < run.size(); ++i)
        if (run[i].clock < run[i - 1].clock - 4.0f) ++jumps;
    EXPECT_EQ(jumps, 1);
}

TEST(Showcase, AnAccidentBlowsTheCarUpAndEndsTheRun) {
    ContentWorld w;
    content::TrackBuilder t;
    t.Road("StartLine").Road("Road40").Road("Road40").Overlay("Accident", 20).Road("Road40").Road("FinishLine");
    Resources::SetTextOverride("Level/Level3", WriteLevelData(t.Build()));
    LevelController& level = w.Play(1);
    // Straight at the barrels, flat out.
    Engine::inputHook = [] { InputWriter::State().vertical = 1.0f; };
    float highest = 0.0f;
    const bool ended = w.StepUntil(
        [&] {
            if (VehicleController* car = w.Car()) highest = std::max(highest, car->rigidbody()->velocity().y);
            return level.state() == LevelState::Failed;
        },
        20.0f);
    ASSERT_TRUE(ended) << LevelStateName(level.state());
    ASSERT_TRUE(level.car);
    auto* blast = level.car->GetComponent<CarExplosion>();
    ASSERT_NE(blast, nullptr);
    EXPECT_EQ(blast->blastCount(), 1);
    EXPECT_GT(highest, 4.0f) << "the blast threw the car upwards";
    EXPECT_EQ(level.lastFailType(), FAIL_TYPE::OUT_OF_ROAD);
}
