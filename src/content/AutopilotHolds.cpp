/*
 * Tells a driver where along the track line it has to wait and where it may go faster. Read scans
 * the scene's gates, platforms and accelerators and stores their distances along the path; Limit,
 * NextWait and BoostAllowance compare those with the car's own distance, which therefore has to be
 * measured on the same path. Whether a wait still applies is looked up afresh on each call to
 * Limit.
 */
#include "content/AutopilotHolds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/PieceShapes.h"
#include "content/TrackPath.h"
#include "engine/Animation.h"
#include "physics/Collider.h"
#include "track/Elevators.h"
#include "track/Hazards.h"

using namespace engine;

namespace content {

namespace {
constexpr float kGateMargin = 6.0f;      // stop this far before a shut gate
constexpr float kGateOpenSeconds = 1.3f; // the leaves are clear of the lane by then
constexpr float kEdgeMargin = 3.0f;      // stop this far before an open shaft or gap
constexpr float kArrived = 0.05f;
constexpr float kBoostStretch = 60.0f;
constexpr float kBoostAllowance = 6.0f;

// Snaps to the nearest path point seen from above, height ignored, so the result is only as fine
// as the point spacing.
float DistanceOf(const TrackPath& path, Vector3 world) {
    if (path.empty()) return 0.0f;
    size_t best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = 0; i < path.points().size(); ++i) {
        Vector3 d = path.points()[i].position - world;
        d.y = 0.0f;
        if (d.sqrMagnitude() < bestD) {
            bestD = d.sqrMagnitude();
            best = i;
        }
    }
    return path.points()[best].distance;
}
}  // namespace

void AutopilotHolds::Read(const TrackPath& path) {
    Clear();
    for (GateController* g : FindObjectsOfType<GateController>()) {
        Animation* anim = g->anim.get();
        if (!anim) continue;
        gates_.push_back({g, DistanceOf(path, anim->transform().position()) - kGateMargin});
    }
    for (ElevatorMover* m : FindObjectsOfType<ElevatorMover>()) {
        Transform* deck = m->transform().parent();
        Animation* anim = m->elevatorAnimator.get();
        const AnimationClip* clip = anim ? anim->GetClip(m->AnimationName) : nullptr;
        // The third key is read below as the far end of the ride, so a platform whose clip has
        // fewer is skipped.
        if (!deck || !clip || clip->tracks.empty() || clip->tracks.front().keys.size() < 3) continue;
        Platform p;
        p.mover = m;
        p.deck = deck;
        const auto& keys = clip->tracks.front().keys;
        p.home = {keys.front().value[0], keys.front().value[1], keys.front().value[2]};
        p.arrival = {keys[2].value[0], keys[2].value[1], keys[2].value[2]};
        p.stopAt = DistanceOf(path, deck->position());
        const bool lifts = p.arrival.y - p.home.y > 1.0f;
        const float half = (lifts ? kElevatorPlatformLength : kFerryPlatformLength) * 0.5f;
        p.entry = p.stopAt - half;
        // A ferry carries the car on along the line, so its exit also includes the travel; a
        // lift's is half a deck past the centre.
        p.exit = lifts ? p.stopAt + half : p.stopAt + half + kFerryTravel;
        platforms_.push_back(p);
    }
    for (Accelerator* a : FindObjectsOfType<Accelerator>()) boosts_.push_back(DistanceOf(path, a->transform().position()));
}

float AutopilotHolds::Limit(float here, float limit, float deceleration) const {
    auto stopBy = [&](float at) {
        const float ahead = at - here;
        if (ahead < -1.0f) return;  // already past it
        // The highest speed from which the car can still stop in time: 10 m ahead at a
        // deceleration of 5 gives sqrt(100) = 10, and a point passed by up to 1 m gives 0.
        limit = std::min(limit, std::sqrt(2.0f * deceleration * std::max(ahead, 0.0f)));
    };
    for (const Gate& g : gates_) {
        GateController* gate = g.gate.get();
        Animation* anim = gate ? gate->anim.get() : nullptr;
        const bool open = gate && gate->opened() && anim && (!anim->isPlaying() || anim->time() >= kGateOpenSeconds);
        if (!open) stopBy(g.stopAt);
    }
    for (const Platform& p : platforms_) {
        Transform* deck = p.deck.get();
        if (!deck || here > p.exit) continue;
        const Vector3 at = deck->localPosition();
        const bool home = Vector3::Distance(at, p.home) < kArrived;
        const bool arrived = Vector3::Distance(at, p.arrival) < kArrived;
        // One metre past the deck's edge counts as aboard; from there only arrival releases the
        // car.
        const bool aboard = here >= p.entry + 1.0f;
        if (!aboard) {
            // Board only a platform waiting at home; otherwise wait at the edge.
            if (home)
                stopBy(p.stopAt);
            else
                stopBy(p.entry - kEdgeMargin);
        } else if (!arrived) {
            // Aboard: stand still until the platform has arrived (it carries the car along).
            limit = 0.0f;
        }
    }
    return limit;
}

// Gate state is not checked, so open gates count too; a deck already entered gives 0 until its
// centre is 1 m behind.
float AutopilotHolds::NextWait(float here) const {
    float next = std::numeric_limits<float>::max();
    for (const Gate& g : gates_)
        if (g.stopAt > here) next = std::min(next, g.stopAt - here);
    for (const Platform& p : platforms_)
        if (p.stopAt > here - 1.0f) next = std::min(next, std::max(p.entry - here, 0.0f));
    return next;
}

float AutopilotHolds::BoostAllowance(float here) const {
    // The first matching pad decides, so overlapping stretches do not add up.
    for (float b : boosts_)
        if (here >= b - 2.0f && here <= b + kBoostStretch) return kBoostAllowance;
    return 0.0f;
}

}  // namespace content
