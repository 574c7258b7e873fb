#include "content/MapGenerator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "content/PieceShapes.h"
#include "content/TrackBuilder.h"

using namespace engine;

namespace content {

namespace {

// Roads that do not follow each other keep this far apart, centre line to centre line: a
// full deck and room for the rails and the pillars.
constexpr float kClearance = kRoadWidth + 6.0f;
// Points this close along the road are the same stretch of road.
constexpr float kSameStretch = 25.0f;
constexpr float kSampleStep = 2.0f;
// Room the finish needs: a short straight into it and the finish line itself.
constexpr float kFinishRoom = 20.0f + kFinishLineLength;
constexpr int kAttemptsPerStretch = 12;
constexpr int kLayouts = 400;

// A small generator of our own, so a seed gives the same map on every platform and library.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Uniform() { return static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24); }
    bool Chance(float p) { return Uniform() < p; }
    // lo..hi-1
    int Range(int lo, int hi) { return hi <= lo ? lo : lo + static_cast<int>(Next() % static_cast<std::uint64_t>(hi - lo)); }
    float Sign() { return Chance(0.5f) ? 1.0f : -1.0f; }

private:
    std::uint64_t state_;
};

float YawOf(Quaternion q) {
    Vector3 f = q * Vector3::forward();
    return std::atan2(f.x, f.z) * Mathf::Rad2Deg;
}

float Horizontal(Vector3 a, Vector3 b) {
    Vector3 d = a - b;
    d.y = 0;
    return d.magnitude();
}

struct RoadSample {
    Vector3 position;
    float along;
};

// The road laid so far and where its points lie, to keep new stretches clear of old ones.
struct Layout {
    TrackBuilder builder;
    std::vector<RoadSample> samples;
    float lastCheckpoint = 0.0f;
    int checkpoints = 0;
    int turns = 0;
};

using Stretch = std::function<void(TrackBuilder&)>;

// Lays `stretch` at the end of the road when it keeps clear of the road laid before.
bool TryLay(Layout& layout, const Stretch& stretch) {
    Layout trial = layout;
    const size_t first = trial.builder.data().Pieces.size();
    try {
        stretch(trial.builder);
    } catch (const std::invalid_argument&) {
        return false;
    }
    float along = layout.builder.length();
    const auto& pieces = trial.builder.data().Pieces;
    std::vector<RoadSample> added;
    for (size_t i = first; i < pieces.size(); ++i) {
        const PieceShape* shape = FindPieceShape(pieces[i].name.value_or(""));
        if (!shape || !IsRoadPiece(*shape)) continue;
        const TrackPose pose{pieces[i].position, YawOf(pieces[i].rotation)};
        for (float d = 0.0f; d <= shape->length + 0.01f; d += kSampleStep) {
            const Vector3 at = pose.Apply(PointAlong(*shape, d).position);
            for (const RoadSample& s : layout.samples)
                if (along + d - s.along >= kSameStretch && Horizontal(at, s.position) < kClearance) return false;
            added.push_back({at, along + d});
        }
        along += shape->length;
    }
    trial.samples.insert(trial.samples.end(), added.begin(), added.end());
    layout = std::move(trial);
    return true;
}

// Where each hazard and prop stands on the straight it is laid on.
struct HazardPlacement {
    const char* piece;
    float distance;
    float lateral = 0.0f;
    bool sideways = false;   // on either side of the centre line, by chance
    bool coins = false;      // a few coins after it, so the line through it pays
    bool roadPiece = false;  // a moving road piece (elevator, ferry) instead of an overlay
};

// In the order the levels bring them in, one kind at a time.
constexpr HazardPlacement kPlacements[] = {
    {"BoostPad", 14.0f, 0.0f, false, true},
    {"Crate", 18.0f, 0.0f, false, true},
    {"Clock", 22.0f},
    {"Barrier", 18.0f},
    {"NosTub", 16.0f, 0.0f, false, true},
    {"RockFall", 14.0f},
    {"Gate", 36.0f},
    {"Elevator", 0.0f, 0.0f, false, false, true},
    {"Accident", 26.0f, 3.2f, true},
    {"Ferry", 0.0f, 0.0f, false, false, true},
    {"FixItem", 24.0f},
    {"Squirrel", 10.0f},
    {"CrumblingSign", 16.0f},
    {"SurpriseArch", 22.0f},
    {"Spinner", 20.0f},
    {"LEDLamp", 10.0f},
    {"LEDChain", 20.0f},
    {"NosBar", 6.0f},
    {"HitSparks", 14.0f},
    {"FogBank", 8.0f},
    {"MountainClouds", 6.0f},
    {"DecorationBase", 25.0f},
    {"Meteor", 6.0f},
    {"Corridor", 20.0f, -25.0f},
};

const HazardPlacement* PlacementOf(const std::string& piece) {
    for (const HazardPlacement& p : kPlacements)
        if (piece == p.piece) return &p;
    return nullptr;
}

// The features a map is built around, spread evenly along its road.
enum class Feature { Turn, Jump, Obstacle, Slalom, Hazard };

struct Planned {
    Feature feature;
    std::string hazard;
};

class Generator {
public:
    Generator(std::uint64_t seed, const MapRecipe& recipe) : rng_(seed), recipe_(recipe) {}

    bool Lay(Layout& out) {
        Layout layout;
        if (!TryLay(layout, [](TrackBuilder& t) { t.Road("StartLine"); })) return false;
        // The opening obstacle stands in the middle of the first straight: a car that only
        // holds the throttle runs into it.
        if (recipe_.openingObstacle) {
            if (!TryLay(layout, [](TrackBuilder& t) { t.Road("Road40").Overlay("Obstacle", 26.0f, 0.0f); })) return false;
        } else if (!TryLay(layout, [this](TrackBuilder& t) { t.Road("Road40"); CoinRow(t, 12.0f); })) {
            return false;
        }

        std::vector<Planned> plan = Plan();
        const float base = layout.builder.length();
        const float spacing = (recipe_.length - kFinishRoom - base) / static_cast<float>(std::max<size_t>(plan.size(), 1));
        for (size_t k = 0; k < plan.size(); ++k) {
            if (!FillTo(layout, base + spacing * (static_cast<float>(k) + 0.3f))) return false;
            if (!LayFeature(layout, plan[k])) return false;
        }
        if (!FillTo(layout, recipe_.length - kFinishRoom)) return false;
        // The finish: if it does not fit here, a turn or two more may make room.
        for (int extra = 0; extra < 4; ++extra) {
            if (TryLay(layout, [](TrackBuilder& t) { t.Road("Road20").Road("FinishLine"); })) {
                out = std::move(layout);
                return true;
            }
            if (!LayFiller(layout, true)) return false;
        }
        return false;
    }

private:
    std::vector<Planned> Plan() {
        std::vector<Planned> plan;
        for (int i = 0; i < recipe_.turns; ++i) plan.push_back({Feature::Turn, {}});
        for (int i = 0; i < recipe_.jumps; ++i) plan.push_back({Feature::Jump, {}});
        int obstacles = recipe_.obstacles;
        while (obstacles > 0) {
            if (recipe_.slaloms && obstacles >= 2 && rng_.Chance(0.5f)) {
                plan.push_back({Feature::Slalom, {}});
                obstacles -= 2;
            } else {
                plan.push_back({Feature::Obstacle, {}});
                obstacles -= 1;
            }
        }
        for (const MapRecipe::Use& use : recipe_.hazards)
            for (int i = 0; i < use.count; ++i) plan.push_back({Feature::Hazard, use.piece});
        for (size_t i = plan.size(); i > 1; --i) std::swap(plan[i - 1], plan[static_cast<size_t>(rng_.Range(0, static_cast<int>(i)))]);
        return plan;
    }

    void CoinRow(TrackBuilder& t, float from, float lateral = 0.0f) {
        t.CoinRow(from, rng_.Range(4, 7), 4.0f, lateral);
    }

    // A checkpoint on the straight just laid, when the last one is far enough behind.
    void MaybeCheckpoint(Layout& layout, TrackBuilder& t, float distance) {
        if (t.length() - layout.lastCheckpoint < recipe_.checkpointEvery) return;
        t.Overlay("Checkpoint", distance);
    }

    void NoteCheckpoint(Layout& layout) {
        int count = 0;
        for (const PieceData& p : layout.builder.data().Pieces)
            if (p.name && *p.name == "Checkpoint") ++count;
        if (count > layout.checkpoints) {
            layout.checkpoints = count;
            layout.lastCheckpoint = layout.builder.length();
        }
    }

    bool LayStraight(Layout& layout, bool longOne) {
        const bool coins = rng_.Chance(0.6f);
        const float lateral = rng_.Chance(0.5f) ? 0.0f : rng_.Sign() * 2.0f;
        // Now and then a short piece, which the coins do not fit on.
        const char* piece = longOne ? "Road40" : rng_.Chance(0.3f) ? "Road10" : "Road20";
        return TryLay(layout, [&](TrackBuilder& t) {
            t.Road(piece);
            MaybeCheckpoint(layout, t, 4.0f);
            if (coins && std::string_view(piece) != "Road10") CoinRow(t, 8.0f, lateral);
        });
    }

    bool LayTurn(Layout& layout, float direction) {
        const bool sBend = rng_.Chance(recipe_.sBendShare);
        const bool coins = rng_.Chance(0.5f);
        const char* first = direction > 0 ? "CurveRight" : "CurveLeft";
        const char* second = direction > 0 ? "CurveLeft" : "CurveRight";
        if (!TryLay(layout, [&](TrackBuilder& t) {
                t.Road(first);
                if (coins) t.CoinRow(10.0f, 5, 6.0f);
                if (sBend) t.Road(second);
                // Every turn comes out onto a short straight, so nothing waits right behind it.
                t.Road("Road20");
                MaybeCheckpoint(layout, t, 10.0f);
            }))
            return false;
        layout.turns += sBend ? 2 : 1;
        NoteCheckpoint(layout);
        return true;
    }

    // One stretch of plain road: a turn or a straight, as the recipe's curve share has it.
    bool LayFiller(Layout& layout, bool preferTurn) {
        for (int attempt = 0; attempt < kAttemptsPerStretch; ++attempt) {
            const bool turn = preferTurn || rng_.Chance(recipe_.curveShare);
            bool laid = turn ? LayTurn(layout, rng_.Sign()) : LayStraight(layout, rng_.Chance(0.6f));
            if (laid) {
                NoteCheckpoint(layout);
                return true;
            }
            preferTurn = false;
        }
        return false;
    }

    bool FillTo(Layout& layout, float length) {
        while (layout.builder.length() < length - 25.0f)
            if (!LayFiller(layout, false)) return false;
        return true;
    }

    bool LayFeature(Layout& layout, const Planned& planned) {
        for (int attempt = 0; attempt < kAttemptsPerStretch; ++attempt) {
            const float side = rng_.Sign();
            Stretch stretch;
            switch (planned.feature) {
                case Feature::Turn:
                    if (LayTurn(layout, side)) return true;
                    continue;
                case Feature::Jump:
                    // A long straight run-up, so the car reaches the speed the jump needs.
                    stretch = [&](TrackBuilder& t) {
                        t.Road("Road40");
                        MaybeCheckpoint(layout, t, 4.0f);
                        t.Road("Ramp").Road("Landing");
                        t.CoinRow(12.0f, 4, 4.0f);
                        t.Road("Road20");
                    };
                    break;
                case Feature::Obstacle:
                    stretch = [&](TrackBuilder& t) {
                        t.Road("Road40");
                        MaybeCheckpoint(layout, t, 4.0f);
                        t.Overlay("Obstacle", 26.0f, side * 2.5f);
                    };
                    break;
                case Feature::Slalom:
                    stretch = [&](TrackBuilder& t) {
                        t.Road("Road40");
                        MaybeCheckpoint(layout, t, 4.0f);
                        t.Overlay("Obstacle", 26.0f, side * 2.5f);
                        t.Road("Road40").Overlay("Obstacle", 26.0f, -side * 2.5f);
                        t.Road("Road20");
                    };
                    break;
                case Feature::Hazard:
                    stretch = HazardStretch(layout, planned.hazard, side);
                    break;
            }
            if (TryLay(layout, stretch)) {
                NoteCheckpoint(layout);
                return true;
            }
            // Blocked ahead: turn away and try again.
            if (!LayFiller(layout, true)) return false;
        }
        return false;
    }

    Stretch HazardStretch(Layout& layout, const std::string& piece, float side) {
        const HazardPlacement* place = PlacementOf(piece);
        return [&layout, this, place, piece, side](TrackBuilder& t) {
            if (!place) throw std::invalid_argument("no placement for " + piece);
            if (place->roadPiece) {
                // A moving piece: a short approach, the piece, then room to drive away.
                t.Road("Road20");
                MaybeCheckpoint(layout, t, 4.0f);
                t.Road(piece).Road("Road40");
                CoinRow(t, 12.0f);
                return;
            }
            t.Road("Road40");
            MaybeCheckpoint(layout, t, 4.0f);
            t.Overlay(piece, place->distance, place->sideways ? side * place->lateral : place->lateral);
            if (place->coins) t.CoinRow(place->distance + 6.0f, 3, 3.0f);
        };
    }

    Rng rng_;
    const MapRecipe& recipe_;
};

}  // namespace

const std::vector<std::string>& HazardPieces() {
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> out;
        for (const HazardPlacement& p : kPlacements) out.emplace_back(p.piece);
        return out;
    }();
    return pieces;
}

int HazardIntroduction(int index) { return kFirstHazardLevel + index * kLevelsPerHazard; }

MapRecipe RecipeFor(int difficulty) {
    MapRecipe r;
    r.difficulty = std::clamp(difficulty, 1, 103);
    const float t = static_cast<float>(r.difficulty - 1) / 102.0f;
    r.length = 500.0f + 550.0f * t;
    r.curveShare = 0.2f + 0.3f * t;
    r.turns = 2 + static_cast<int>(std::lround(7.0f * t));
    r.sBendShare = r.difficulty < 12 ? 0.0f : std::min(0.5f, 0.1f + 0.5f * t);
    r.jumps = 1 + static_cast<int>(std::lround(3.0f * t));
    r.obstacles = 1 + static_cast<int>(std::lround(4.0f * t));
    r.openingObstacle = r.difficulty >= 5;
    r.slaloms = r.difficulty >= 30;
    r.checkpointEvery = 300.0f - 100.0f * t;

    // Hazards: each kind arrives on its own level and has the next two to itself (with the one
    // before it for company); once every kind is known, the levels mix them.
    const auto& kinds = HazardPieces();
    if (r.difficulty < kFirstHazardLevel) return r;
    const int known = std::min((r.difficulty - kFirstHazardLevel) / kLevelsPerHazard + 1, static_cast<int>(kinds.size()));
    const int newest = known - 1;
    const bool allKnown = r.difficulty >= HazardIntroduction(static_cast<int>(kinds.size()) - 1) + kLevelsPerHazard;
    if (!allKnown) {
        const bool introduction = r.difficulty == HazardIntroduction(newest);
        r.hazards.push_back({kinds[static_cast<size_t>(newest)], introduction ? 2 : 3});
        if (!introduction && newest > 0) r.hazards.push_back({kinds[static_cast<size_t>(newest - 1)], 1});
        return r;
    }
    // Mixed: a spread of kinds that shifts from level to level, more of them as the levels rise.
    const int count = 4 + (r.difficulty - HazardIntroduction(static_cast<int>(kinds.size()) - 1)) / 10;
    for (int i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>((r.difficulty * 7 + i * 5) % static_cast<int>(kinds.size()));
        auto same = std::find_if(r.hazards.begin(), r.hazards.end(), [&](const MapRecipe::Use& u) { return u.piece == kinds[k]; });
        if (same != r.hazards.end())
            same->count += 1;
        else
            r.hazards.push_back({kinds[k], 1});
    }
    return r;
}

LevelData GenerateMap(std::uint64_t seed, const MapRecipe& recipe) {
    for (int attempt = 0; attempt < kLayouts; ++attempt) {
        Generator generator(seed + static_cast<std::uint64_t>(attempt) * 7919u, recipe);
        Layout layout;
        if (generator.Lay(layout)) return layout.builder.Build();
    }
    throw std::runtime_error(fmt::format("no layout fits the recipe of difficulty {} (seed {})", recipe.difficulty, seed));
}

}  // namespace content
