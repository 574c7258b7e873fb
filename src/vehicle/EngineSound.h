#pragma once
// The car's engine note. It follows the VehicleController on the same object (or a parent):
// the pitch rises with the engine's rpm, drops at each gear change, and the volume grows with
// the throttle. It only holds the state an audio back end plays from.

#include "engine/Object.h"

namespace engine {

class VehicleController;

class EngineSound : public Component {
public:
    float minPitch = 0.6f;     // at idle
    float maxPitch = 1.9f;     // at the rev limit
    float idleVolume = 0.35f;  // with the throttle released
    float masterVolume = 1.0f; // 0..1, the player's sound setting

    float pitch() const { return pitch_; }
    // What the back end plays at: 0 while paused or disabled.
    float volume() const;
    bool isPaused() const { return paused_; }
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    Ref<VehicleController> car_;
    float pitch_ = 0.6f;
    float loudness_ = 0.35f;
    bool paused_ = false;
};

}  // namespace engine
