// The pedals' meaning by drive direction and speed: forward, standing and reverse, with the
// brake and reversing lamps, written into a real car.

#include <gtest/gtest.h>

#include "driving_support.h"

using namespace engine;
using namespace driving_test;

namespace {

// Checks how FeedCar turns pedals, keyboard axes, steering and nitro into the car's inputs, its
// drive direction and its lamps. The table test freezes the car at a chosen speed and direction,
// calls FeedCar once and compares the result, which pins down each threshold. The steering test
// feeds several inputs in a row, since a value from one call can carry into the next. The pedal
// tests send touches through whole frames instead, so the car's own physics decides when the
// direction changes.
enum class Lamps { AllOff, BrakeLit, ReverseLit, Untouched };

struct Row {
    const char* name;
    // 1 is forward, 0 standing and -1 reverse; newDirection uses the same values.
    int direction;
    float speed;
    float gas, brake;      // touch pedal values
    float vertical;        // keyboard axis
    // Expected throttleInput and brakeInput after the feed.
    float throttle, carBrake;
    Lamps lamps;
    int newDirection;
};

// Lets a failing case print its row name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }

class DriveDirection : public ::testing::TestWithParam<Row> {
protected:
    testing_support::TestWorld world;
    Drive drive{world};
};

TEST_P(DriveDirection, FollowsTheTable) {
    const Row& r = GetParam();
    drive.input->InitCar(drive.carObject);
    drive.Settle();
    // Comes after settling, which would otherwise move the speed off the row's value. The match
    // must be exact, because rows at 1.9 and 2 fall on different sides of a limit.
    drive.Freeze(r.speed);
    ASSERT_EQ(drive.car->speed(), r.speed);
    drive.car->driveDirection = r.direction;
    // The front lamps on: "untouched" rows must leave them so.
    drive.lights->Switch(LIGHTTYPE::Front, true);
    drive.gas->input = r.gas;
    drive.brake->input = r.brake;
    InputWriter::SetAxis("Vertical", r.vertical);

    // Called directly, with no world step, so the frozen speed is what the decision sees and it is
    // taken just once.
    drive.input->FeedCar();

    EXPECT_FLOAT_EQ(drive.car->throttleInput, r.throttle);
    EXPECT_FLOAT_EQ(drive.car->brakeInput, r.carBrake);
    EXPECT_EQ(drive.car->driveDirection, r.newDirection);
    const LightGroups& g = drive.groups;
    switch (r.lamps) {
        case Lamps::AllOff:
            EXPECT_FALSE(drive.Lit(g.reverse) || drive.Lit(g.brake) || drive.Lit(g.front));
            break;
        case Lamps::BrakeLit:
            EXPECT_TRUE(drive.Lit(g.brake));
            EXPECT_FALSE(drive.Lit(g.reverse) || drive.Lit(g.front));
            break;
        case Lamps::ReverseLit:
            EXPECT_TRUE(drive.Lit(g.reverse));
            EXPECT_FALSE(drive.Lit(g.brake) || drive.Lit(g.front));
            break;
        // The front lamps lit before the feed are still on, which tells this case apart from
        // AllOff, where FeedCar has put them out.
        case Lamps::Untouched:
            EXPECT_TRUE(drive.Lit(g.front));
            EXPECT_FALSE(drive.Lit(g.reverse) || drive.Lit(g.brake));
            break;
    }
}

// A pedal counts as pressed only above 0.1, yet its value still reaches the car: gas at 0.1 while
// standing gives throttle 0.1 and direction 0. Released pedals bring the direction to 0 below 2
// m/s forward or above -2 in reverse, so 1.9 stops and 2 rolls on. In reverse the pedals swap
// roles, with gas 1 becoming brake 1 and brake 1 becoming throttle -1. The down key adds to the
// brake pedal, so brake 1 and axis -1 while standing give throttle -2.
INSTANTIATE_TEST_SUITE_P(
    Pedals, DriveDirection,
    ::testing::Values(
        // Standing.
        Row{"standing_gas_drives", 0, 0, 1, 0, 0, 1, 0, Lamps::AllOff, 1},
        Row{"standing_brake_reverses", 0, 0, 0, 1, 0, -1, 0, Lamps::ReverseLit, -1},
        Row{"standing_nothing", 0, 0, 0, 0, 0, 0, 0, Lamps::AllOff, 0},
        Row{"pedal_at_exactly_threshold_is_released", 0, 0, 0.1f, 0, 0, 0.1f, 0, Lamps::AllOff, 0},
        Row{"brake_at_exactly_threshold_is_released", 0, 0, 0, 0.1f, 0, 0, 0.1f, Lamps::AllOff, 0},
        // Forward.
        Row{"forward_gas", 1, 10, 1, 0, 0, 1, 0, Lamps::AllOff, 1},
        Row{"forward_gas_wins_over_brake", 1, 10, 1, 1, 0, 1, 1, Lamps::AllOff, 1},
        Row{"forward_brake_only_brakes", 1, 10, 0, 1, 0, 0, 1, Lamps::BrakeLit, 1},
        Row{"forward_released_near_standstill_stops", 1, 1.9f, 0, 0, 0, 0, 0, Lamps::Untouched, 0},
        Row{"forward_released_crawling_backwards_stops", 1, -3, 0, 0, 0, 0, 0, Lamps::Untouched, 0},
        Row{"forward_released_at_2_rolls_on", 1, 2, 0, 0, 0, 0, 0, Lamps::AllOff, 1},
        // Reverse.
        Row{"reverse_gas_brakes_and_stops_when_slow", -1, -1, 1, 0, 0, 0, 1, Lamps::BrakeLit, 0},
        Row{"reverse_gas_brakes_while_still_fast", -1, -2, 1, 0, 0, 0, 1, Lamps::BrakeLit, -1},
        Row{"reverse_brake_reverses", -1, -5, 0, 1, 0, -1, 0, Lamps::ReverseLit, -1},
        Row{"reverse_released_slow_stops", -1, -1.9f, 0, 0, 0, 0, 0, Lamps::Untouched, 0},
        Row{"reverse_released_fast_rolls_on", -1, -2, 0, 0, 0, 0, 0, Lamps::AllOff, -1},
        // A direction nobody should write: coast, leave it.
        Row{"unknown_direction_coasts", 5, 3, 1, 0, 0, 0, 0, Lamps::AllOff, 5},
        // The keyboard adds to the pedals, unclamped.
        Row{"keyboard_up_adds_to_gas", 1, 10, 1, 0, 1, 2, 0, Lamps::AllOff, 1},
        Row{"keyboard_down_is_the_brake_pedal", 0, 0, 0, 0, -0.5f, -0.5f, 0, Lamps::ReverseLit, -1},
        Row{"keyboard_down_adds_to_brake", 0, 0, 0, 1, -1, -2, 0, Lamps::ReverseLit, -1}),
    [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

TEST(DriveInputs, SteeringSumsKeyboardWheelAndButtonsWithoutClamping) {
    testing_support::TestWorld world;
    Drive drive{world};
    drive.input->InitCar(drive.carObject);
    drive.Freeze(0);
    InputWriter::SetAxis("Horizontal", 1);
    drive.wheel->input = 1;
    drive.right->input = 1;
    drive.nitro->input = 1;
    drive.input->FeedCar();
    // 1 from the keyboard, 1 from the wheel and 1 from the right button.
    EXPECT_FLOAT_EQ(drive.car->steerInput, 3.0f);
    EXPECT_FLOAT_EQ(drive.car->nitroInput, 1.0f);

    InputWriter::SetAxis("Horizontal", -1);
    drive.wheel->input = -0.25f;
    drive.right->input = 0;
    drive.left->input = 1;
    drive.input->FeedCar();
    // The left button subtracts: -1 - 0.25 - 1 = -2.25.
    EXPECT_FLOAT_EQ(drive.car->steerInput, -2.25f);

    // Without a wheel the last wheel value stays in the sum.
    drive.input->steeringWheel = nullptr;
    drive.left->input = 0;
    InputWriter::SetAxis("Horizontal", 0);
    drive.input->FeedCar();
    // Keyboard and both buttons are at zero, so the -0.25 can only be the wheel value read by the
    // previous feed.
    EXPECT_FLOAT_EQ(drive.car->steerInput, -0.25f);

    // Nitro is a 0..1 input whatever the button reports.
    drive.nitro->input = 3;
    drive.input->FeedCar();
    EXPECT_FLOAT_EQ(drive.car->nitroInput, 1.0f);
}

// The whole loop through the physics: fingers on the pedals, the car's own motion deciding.
class DrivePedals : public ::testing::Test {
protected:
    void SetUp() override {
        drive.input->InitCar(drive.carObject);
        drive.Settle();
    }
    // Presses, holds and lifts one finger; 3 seconds become 180 held frames. minSpeed keeps the
    // lowest speed of the held frames and carries over between calls, so a test that needs a fresh
    // minimum must reset it first.
    void Hold(Vector2 where, float seconds) {
        TouchFrame(world, {Finger(0, where, TouchPhase::Began)});
        int frames = static_cast<int>(seconds * 60);
        for (int i = 0; i < frames; ++i) {
            TouchFrame(world, {Finger(0, where, TouchPhase::Stationary)});
            minSpeed = std::min(minSpeed, drive.car->speed());
        }
        TouchFrame(world, {Finger(0, where, TouchPhase::Ended)});
        // A frame without fingers separates this press from the next one.
        TouchFrame(world, {});
    }
    testing_support::TestWorld world;
    Drive drive{world};
    float minSpeed = 1e9f;
};

TEST_F(DrivePedals, BrakeFromStandstillReversesAndLightsTheReversingLamps) {
    TouchFrame(world, {Finger(0, Drive::kBrake, TouchPhase::Began)});
    TouchFrame(world, {Finger(0, Drive::kBrake, TouchPhase::Stationary)});
    EXPECT_EQ(drive.car->driveDirection, -1);
    EXPECT_FLOAT_EQ(drive.car->throttleInput, -1.0f);
    EXPECT_FLOAT_EQ(drive.car->brakeInput, 0.0f);
    EXPECT_TRUE(drive.Lit(drive.groups.reverse));
    for (int i = 0; i < 120; ++i) TouchFrame(world, {Finger(0, Drive::kBrake, TouchPhase::Stationary)});
    EXPECT_LT(drive.car->speed(), -1.0f);
}

TEST_F(DrivePedals, BrakingFromSpeedStopsWithoutReversingUntilTheNextPress) {
    Hold(Drive::kGas, 3.0f);
    ASSERT_GT(drive.car->speed(), 5.0f);
    ASSERT_EQ(drive.car->driveDirection, 1);

    // Drops the low speeds recorded while the car was pulling away.
    minSpeed = 1e9f;
    Hold(Drive::kBrake, 5.0f);
    EXPECT_GT(minSpeed, -0.5f);  // never rolled backwards
    EXPECT_NEAR(drive.car->speed(), 0.0f, 0.5f);
    // Braking while driving forward leaves the direction at 1. Only the release below 2 m/s sets
    // it to 0, and from there a new brake press means reverse.
    EXPECT_EQ(drive.car->driveDirection, 0);  // lifted near standstill

    Hold(Drive::kBrake, 2.0f);
    // No reset is needed: the minimum was above -0.5 before this press, so a value below -1 must
    // come from it.
    EXPECT_LT(minSpeed, -1.0f);  // the new press reverses
}

TEST_F(DrivePedals, GasInReverseBrakesFirstThenDrivesForward) {
    Hold(Drive::kBrake, 3.0f);
    // Faster than -2 after the release, so the direction is still -1. A slower car would have gone
    // to 0, and gas would then drive at once instead of braking.
    ASSERT_LT(drive.car->speed(), -2.0f);
    TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Began)});
    TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Stationary)});
    EXPECT_TRUE(drive.Lit(drive.groups.brake));
    EXPECT_FLOAT_EQ(drive.car->throttleInput, 0.0f);
    EXPECT_FLOAT_EQ(drive.car->brakeInput, 1.0f);
    // Gas brakes until the speed rises above -2, which sets the direction to 0; the next feed sees
    // a standing car with gas and drives forward.
    for (int i = 0; i < 300; ++i) TouchFrame(world, {Finger(0, Drive::kGas, TouchPhase::Stationary)});
    EXPECT_GT(drive.car->speed(), 2.0f);
    EXPECT_EQ(drive.car->driveDirection, 1);
}

}  // namespace
