#pragma once
// A driver that plays a level the way a player does: every frame it writes the "Vertical"
// and "Horizontal" axes of the input state, which the HUD's driving input hands to the car.
// It never touches the car itself; it only looks at it.
//
// It also plays the popups as a player would, through their buttons (tapped on screen): it
// watches the ad on a revive offer, and on the complete popup it waits or, when told to keep
// playing, presses next (retry on the fail popup).
//
// It follows the driving line of the track being played (the road pieces of the loaded map,
// in map order), aiming at a point ahead on the line, slows down for curves, keeps a steady
// speed and a straight wheel over jumps, passes obstacles on their free side and backs out
// when it gets stuck against something.
//
//   content::Autopilot pilot;
//   pilot.Attach();                                               // once the level scene is loaded
//   engine::Engine::inputHook = [&] { pilot.WriteInput(engine::InputWriter::State()); };

#include <cstddef>
#include <string>
#include <vector>

#include "content/Tapper.h"
#include "content/AutopilotHolds.h"
#include "content/TrackPath.h"
#include "engine/Input.h"
#include "engine/Object.h"

class LoadLevel;
namespace engine {
class VehicleController;
}

namespace content {

class Autopilot {
public:
    // Braking the autopilot plans with, metres per second squared.
    static constexpr float kPlannedDeceleration = 5.0f;
    // Top speed on open road.
    static constexpr float kCruiseSpeed = 24.0f;

    // Starts driving the level of the active scene. The track is read as soon as the
    // level has built it; attaching before that is fine.
    void Attach();
    void Detach();
    bool attached() const { return attached_; }
    // At the window the game goes on: next on the complete popup, retry on the fail popup.
    bool keepPlaying = false;
    // Seconds a popup stands before the autopilot answers it, as a player reading it would.
    static constexpr float kReadSeconds = 0.8f;

    // Writes this frame's axes. Detached it leaves them as they are; attached but without a
    // level or a car it writes neutral axes.
    void WriteInput(engine::InputState& state);

    const TrackPath& path() const { return path_; }
    // How far along the line the car is, metres.
    float progress() const;
    // What the autopilot asked for last frame.
    float lastThrottle() const { return throttle_; }
    float lastSteering() const { return steering_; }
    float targetSpeed() const { return targetSpeed_; }
    bool lastNitro() const { return nitro_; }

    // Buttons the autopilot has pressed, by name, in order.
    const std::vector<std::string>& pressed() const { return pressed_; }

private:
    bool ReadTrack();
    void PlayPopups();
    bool Press(const char* buttonName);
    float PlannedSpeed(size_t index, float currentSpeed) const;
    bool WantsNitro(const engine::VehicleController& car, float speed, float steer) const;

    bool attached_ = false;
    engine::Ref<LoadLevel> loader_;
    size_t piecesRead_ = 0;
    TrackPath path_;
    // Gates, elevators and ferries to wait for, boost pads to run fast after.
    AutopilotHolds holds_;
    bool nitro_ = false;
    size_t index_ = 0;
    float throttle_ = 0.0f;
    float steering_ = 0.0f;
    float targetSpeed_ = 0.0f;
    // Getting unstuck: how long the car has been held up, and how long to back out.
    float stuckSeconds_ = 0.0f;
    float reverseSeconds_ = 0.0f;
    float reverseSteer_ = 0.0f;
    // The popup being answered and how long it has stood.
    engine::Ref<engine::GameObject> popup_;
    // The car last driven and its controller, looked up once per car rather than every frame.
    engine::Ref<engine::GameObject> driven_;
    engine::Ref<engine::VehicleController> drivenCar_;
    float popupSeconds_ = 0.0f;
    bool answered_ = false;
    Tapper tapper_;
    std::vector<std::string> pressed_;
};

}  // namespace content
