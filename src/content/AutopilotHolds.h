#pragma once
// Where the autopilot must wait on the track ahead: before a gate that is not yet open, before
// an elevator shaft or a ferry gap whose platform is away, and on a platform until it has
// arrived. Also the stretches after boost pads, where the car may run faster than cruise.
// Read from the built track once; asked every frame.

#include <vector>

#include "engine/Object.h"

class ElevatorMover;
class GateController;

namespace content {

class TrackPath;

class AutopilotHolds {
public:
    void Read(const TrackPath& path);
    void Clear() { *this = AutopilotHolds{}; }

    // The highest speed at path distance `here` that still stops the car in time for every
    // wait ahead, given `deceleration` (m/s²); `limit` when nothing is in the way.
    float Limit(float here, float limit, float deceleration) const;
    // Metres to the next wait ahead (a large number when none).
    float NextWait(float here) const;
    // Extra speed allowed just after a boost pad.
    float BoostAllowance(float here) const;

private:
    struct Gate {
        engine::Ref<GateController> gate;
        float stopAt = 0.0f;
    };
    struct Platform {
        engine::Ref<ElevatorMover> mover;
        engine::Ref<engine::Transform> deck;
        engine::Vector3 home;     // local position at rest, where the car boards
        engine::Vector3 arrival;  // local position where the car leaves
        float entry = 0.0f;       // path distance of the shaft's or gap's edge
        float stopAt = 0.0f;      // path distance of the platform's middle at rest
        float exit = 0.0f;        // path distance where the far deck begins
    };
    std::vector<Gate> gates_;
    std::vector<Platform> platforms_;
    std::vector<float> boosts_;
};

}  // namespace content
