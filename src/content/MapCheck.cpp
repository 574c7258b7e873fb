/*
 * Checks a map purely as data and works out the order in which its road is driven, without
 * building any objects. Road pieces are first reduced to a position and a heading, then chained
 * from the start line by matching the exit of one piece to the entry of the next. `DrivingOrder`
 * and `CheckMap` share these two steps, so they agree on what belongs to the road. The check then
 * measures the chain and looks for breaks, loose pieces, overlapping decks and items off the road,
 * collecting faults as text instead of stopping at the first. Piece names are looked up among the
 * engine's templates, which must be registered beforehand.
 */
#include "content/MapCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "content/PieceShapes.h"
#include "engine/Templates.h"

using namespace engine;

namespace content {

namespace {

// Pieces join when the next one starts this close to where the one before ends.
constexpr float kJoinDistance = 0.5f;
// In degrees, and required together with the distance: a piece that starts at the right spot but
// faces elsewhere does not join.
constexpr float kJoinAngle = 2.0f;
// Decks closer than this side by side, at about the same height, run into each other.
constexpr float kOverlapDistance = kRoadWidth - 0.5f;
// Decks at least this far apart in height may cross, as a bridge over a road does.
constexpr float kOverlapHeight = 4.0f;
// Points this close along the road are the same stretch of road, not an overlap.
constexpr float kSameStretch = 20.0f;
// A gap further than this from anything is the end of the road, not a gap.
constexpr float kFarthestGap = 200.0f;

// Bad numbers have to be kept out early: the overlap test skips a pair only when a comparison is
// true, and comparisons with NaN are false.
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The loader gives an all-zero rotation no turn at all.
Quaternion Usable(Quaternion q) {
    if (q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0) return Quaternion::identity();
    return q.normalized();
}

// The heading on the ground plane in degrees, from 0 up to 360, with pitch and roll dropped.
// Facing +z gives 0 and +x gives 90; facing -x gives -90, which wraps to 270.
float YawOf(Quaternion q) {
    Vector3 f = Usable(q) * Vector3::forward();
    return Mathf::Repeat(std::atan2(f.x, f.z) * Mathf::Rad2Deg, 360.0f);
}

// Height is left out because callers test it separately with limits of their own.
float Horizontal(Vector3 a, Vector3 b) {
    Vector3 d = a - b;
    d.y = 0;
    return d.magnitude();
}

// Counts from one for the reader: index 0 is "piece 1".
std::string Label(size_t index, const PieceData& p) {
    return fmt::format("piece {} ({})", index + 1, p.name.value_or("no name"));
}

// `index` points into `map.Pieces`, whereas the functions below pass around positions in the
// candidate list. The two differ as soon as one piece is left out, so convert through `index`
// before touching the map.
struct RoadCandidate {
    size_t index;
    const PieceShape* shape;
    TrackPose pose;
};

// Keeps map order and silently drops pieces that have no name, no finite pose or no road shape;
// reporting bad input is left to `CheckMap`.
std::vector<RoadCandidate> RoadCandidates(const LevelData& map) {
    std::vector<RoadCandidate> out;
    for (size_t i = 0; i < map.Pieces.size(); ++i) {
        const PieceData& p = map.Pieces[i];
        if (!p.name || !Finite(p.position) || !Finite(p.rotation)) continue;
        const PieceShape* shape = FindPieceShape(*p.name);
        if (!shape || !IsRoadPiece(*shape)) continue;
        out.push_back({i, shape, {p.position, YawOf(p.rotation)}});
    }
    return out;
}

// Carries the shape's own exit into the map through the piece's pose. A piece heading 350 whose
// exit turns by 90 leaves at 440, which wraps to 80.
TrackPose ExitOf(const RoadCandidate& c) {
    return {c.pose.Apply(c.shape->exitPosition), Mathf::Repeat(c.pose.yaw + c.shape->exitYaw, 360.0f)};
}

// The unused piece that starts where `exit` is, if any.
std::optional<size_t> JoinedAt(const std::vector<RoadCandidate>& road, const std::vector<bool>& used,
                               const TrackPose& exit) {
    // The first match in map order wins, not the closest. Angles are compared the short way round,
    // so 359.5 and 1 are 1.5 apart and still join.
    for (size_t k = 0; k < road.size(); ++k) {
        if (used[k]) continue;
        const TrackPose& e = road[k].pose;
        if (Vector3::Distance(e.position, exit.position) <= kJoinDistance &&
            std::fabs(Mathf::DeltaAngle(e.yaw, exit.yaw)) <= kJoinAngle)
            return k;
    }
    return std::nullopt;
}

// Follows the road from the first start piece in the map, without backtracking. `used` must come
// in all false with one entry per candidate; afterwards it marks exactly the pieces in the chain,
// which is how callers tell loose ones. Without a start the chain is empty.
std::vector<size_t> Chain(const std::vector<RoadCandidate>& road, std::vector<bool>& used) {
    std::vector<size_t> chain;
    for (size_t k = 0; k < road.size(); ++k)
        if (road[k].shape->kind == PieceKind::Start) {
            chain.push_back(k);
            used[k] = true;
            break;
        }
    while (!chain.empty()) {
        auto next = JoinedAt(road, used, ExitOf(road[chain.back()]));
        if (!next) break;
        // Marking each piece as it is taken makes the loop end even when the road closes into a
        // ring.
        used[*next] = true;
        chain.push_back(*next);
    }
    return chain;
}

// One point on a deck, for the overlap test; `piece` is a position in the candidate list, not in
// the map.
struct Sample {
    Vector3 position;
    float along;  // distance along the driven road; NaN off it
    size_t piece;
};

}  // namespace

// Loose pieces are left out, and a map without a start gives an empty list. The first field of
// each step is the index into `map.Pieces`.
std::vector<RoadStep> DrivingOrder(const LevelData& map) {
    const std::vector<RoadCandidate> road = RoadCandidates(map);
    std::vector<bool> used(road.size(), false);
    std::vector<RoadStep> out;
    for (size_t k : Chain(road, used)) out.push_back({road[k].index, road[k].shape, road[k].pose});
    return out;
}

MapReport CheckMap(const LevelData& map) {
    MapReport r;
    int starts = 0;
    int finishes = 0;
    for (size_t i = 0; i < map.Pieces.size(); ++i) {
        const PieceData& p = map.Pieces[i];
        if (!p.name || p.name->empty()) {
            r.faults.push_back(fmt::format("piece {} has no name", i + 1));
            continue;
        }
        // Counted before the template check, so unknown names appear in the tally too; unnamed
        // pieces do not.
        r.pieces[*p.name] += 1;
        if (!Templates::Exists("GameItem/" + *p.name)) {
            r.faults.push_back(fmt::format("{} is not a piece the game knows", Label(i, p)));
            continue;
        }
        if (!Finite(p.position) || !Finite(p.rotation)) {
            r.faults.push_back(fmt::format("{} has a position or rotation that is not a finite number", Label(i, p)));
            continue;
        }
        const PieceShape* shape = FindPieceShape(*p.name);
        // A known piece without a shape is no fault, but it takes no part in the geometry checks
        // either.
        if (!shape) continue;
        if (shape->kind == PieceKind::Start) ++starts;
        if (shape->kind == PieceKind::Finish) ++finishes;
        if (shape->name == "Coin") ++r.coins;
        if (shape->name == "Checkpoint") ++r.checkpoints;
    }
    r.hasStart = starts > 0;
    r.hasFinish = finishes > 0;
    if (starts == 0) r.faults.push_back("the map has no start line (StartLine)");
    if (starts > 1) r.faults.push_back(fmt::format("the map has {} start lines; a level has one", starts));
    if (finishes == 0) r.faults.push_back("the map has no finish line (FinishLine)");

    const std::vector<RoadCandidate> road = RoadCandidates(map);
    r.roadPieces = static_cast<int>(road.size());
    std::vector<bool> used(road.size(), false);
    const std::vector<size_t> chain = Chain(road, used);
    // NaN marks pieces off the chain, and the overlap test relies on it.
    std::vector<float> startAlong(road.size(), std::numeric_limits<float>::quiet_NaN());
    for (size_t k : chain) {
        // Taken before the length is added: pieces of 20 and 30 start at 0 and 20, and the total
        // is 50.
        startAlong[k] = r.length;
        r.length += road[k].shape->length;
        if (road[k].shape->kind == PieceKind::Curve) ++r.curves;
        if (road[k].shape->kind == PieceKind::Ramp) ++r.jumps;
        if (road[k].shape->kind == PieceKind::Finish) r.finishReached = true;
    }

    // Where the road stops short of the finish: a gap to the nearest loose piece, or its end.
    if (!chain.empty() && !r.finishReached && r.hasFinish) {
        const RoadCandidate& last = road[chain.back()];
        const TrackPose exit = ExitOf(last);
        // If no loose piece exists this stays at its maximum, and the fault says the road ends. A
        // loose piece within joining distance can still be listed with a tiny gap, because its
        // heading is what failed; hence "or a turn" in the message.
        float nearest = std::numeric_limits<float>::max();
        for (size_t k = 0; k < road.size(); ++k)
            if (!used[k]) nearest = std::min(nearest, Vector3::Distance(road[k].pose.position, exit.position));
        const std::string after = Label(last.index, map.Pieces[last.index]);
        if (nearest <= kFarthestGap)
            r.faults.push_back(fmt::format("the road breaks after {}: a gap of {:.1f} m (or a turn) that no car can cross",
                                           after, nearest));
        else
            r.faults.push_back(fmt::format("the road ends after {} without reaching the finish line", after));
    }
    // Without a start every piece would count as loose, so the missing start line is reported
    // alone.
    for (size_t k = 0; k < road.size(); ++k)
        if (!used[k] && r.hasStart)
            r.faults.push_back(fmt::format("{} is not joined to the road", Label(road[k].index, map.Pieces[road[k].index])));

    // Decks that run into each other.
    std::vector<Sample> samples;
    for (size_t k = 0; k < road.size(); ++k) {
        const RoadCandidate& c = road[k];
        // A point every 2 m, beginning at the entry; the small slack keeps rounding from losing
        // the last one. A length of 10 gives six points, 0 to 10.
        for (float d = 0.0f; d <= c.shape->length + 0.01f; d += 2.0f) {
            Vector3 at = c.pose.Apply(PointAlong(*c.shape, d).position);
            samples.push_back({at, startAlong[k] + d, k});
        }
    }
    // Pieces joined end to end touch where they meet; that is no overlap.
    auto joined = [&](size_t a, size_t b) {
        // Tests the geometry itself instead of the chain, so two loose pieces that meet are
        // excused as well. Both directions are tried, since map order says nothing about driving
        // order.
        auto meets = [&](size_t from, size_t to) {
            const TrackPose exit = ExitOf(road[from]);
            return Vector3::Distance(exit.position, road[to].pose.position) <= kJoinDistance &&
                   std::fabs(Mathf::DeltaAngle(exit.yaw, road[to].pose.yaw)) <= kJoinAngle;
        };
        return meets(a, b) || meets(b, a);
    };
    std::vector<std::vector<bool>> reported(road.size(), std::vector<bool>(road.size(), false));
    // Compares every pair of points once, so the work grows with the square of the road's length:
    // 2000 m is about 1000 points and 500,000 pairs. The cheap tests come first for that reason.
    for (size_t a = 0; a < samples.size(); ++a)
        for (size_t b = a + 1; b < samples.size(); ++b) {
            const Sample& sa = samples[a];
            const Sample& sb = samples[b];
            if (sa.piece == sb.piece) continue;
            if (std::fabs(sa.along - sb.along) < kSameStretch) continue;  // false with NaN: loose pieces count
            if (std::fabs(sa.position.y - sb.position.y) >= kOverlapHeight) continue;
            if (Horizontal(sa.position, sb.position) >= kOverlapDistance) continue;
            size_t lo = std::min(sa.piece, sb.piece), hi = std::max(sa.piece, sb.piece);
            if (reported[lo][hi]) continue;
            // Set before the join test, so a pair is judged once, whether it is reported or
            // excused.
            reported[lo][hi] = true;
            if (joined(lo, hi)) continue;
            r.faults.push_back(fmt::format("{} and {} overlap", Label(road[lo].index, map.Pieces[road[lo].index]),
                                           Label(road[hi].index, map.Pieces[road[hi].index])));
        }

    // Coins, checkpoints and obstacles stand on the driving surface.
    for (size_t i = 0; i < map.Pieces.size(); ++i) {
        const PieceData& p = map.Pieces[i];
        const PieceShape* shape = p.name ? FindPieceShape(*p.name) : nullptr;
        if (!shape || shape->kind != PieceKind::Overlay || !Finite(p.position)) continue;
        // Stays at its maximum when no surface point qualifies, so on a map without road every
        // such item is reported.
        float nearest = std::numeric_limits<float>::max();
        for (const RoadCandidate& c : road)
            for (float d = 0.0f; d <= c.shape->length; d += 0.5f) {
                // Stretches without a surface, where the shape gives no height, cannot carry an
                // item.
                if (!SurfaceHeight(*c.shape, d)) continue;
                Vector3 at = c.pose.Apply(PointAlong(*c.shape, d).position);
                // More than 1 m above or below is another deck, so an item on a bridge is not
                // matched to the road beneath it.
                if (std::fabs(at.y - p.position.y) > 1.0f) continue;
                nearest = std::min(nearest, Horizontal(at, p.position));
            }
        if (nearest > kLaneWidth * 0.5f)
            r.faults.push_back(fmt::format("{} stands off the road", Label(i, p)));
    }
    return r;
}

}  // namespace content
