/*
 * Checks the rotation, scalar and matrix math at hand-picked numbers. Angles are in degrees, and
 * the Euler order is roll, then pitch, then yaw, with forward on +Z. Rotations are mostly compared
 * through ExpectSameRotation, since one rotation has several angle triples and two quaternions;
 * the test of the three-axis product compares raw float bits instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/Math.h"

using namespace engine;

namespace {

// For unit quaternions the dot product is the cosine of half the angle between them, so its
// absolute value is 1 for equal rotations. The tolerance lets 0.9999 through, which is a half
// angle of about 0.81 degrees, or turns about 1.6 degrees apart.
void ExpectSameRotation(Quaternion a, Quaternion b) {
    // q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-4f);
}

}  // namespace

TEST(Euler, RoundTripsThroughQuaternions) {
    struct Case {
        Vector3 euler;
    };
    const Case cases[] = {
        {{0, 0, 0}},     {{30, 0, 0}},    {{0, 45, 0}},     {{0, 0, 60}},      {{10, 20, 30}},
        {{350, 10, 5}},  {{45, 270, 0}},  {{89, 180, 10}},  {{271, 90, 45}},   {{0, 359, 0}},
        {{15, 200, 300}},
    };
    for (const Case& c : cases) {
        Quaternion q = Quaternion::Euler(c.euler);
        Vector3 back = q.eulerAngles();
        SCOPED_TRACE(c.euler.ToString() + " -> " + back.ToString());
        // The angles may come back as another triple for the same rotation, so x and y are checked
        // for the range [0, 360) and the rebuilt rotation is compared.
        EXPECT_GE(back.x, 0.0f);
        EXPECT_LT(back.x, 360.0f);
        EXPECT_GE(back.y, 0.0f);
        EXPECT_LT(back.y, 360.0f);
        ExpectSameRotation(Quaternion::Euler(back), q);
    }
}

TEST(Euler, NinetyDegreePitchKeepsTheRotation) {
    // With the pitch at 90 degrees up or down, yaw and roll turn about the same axis and their
    // split is no longer unique, so the angles themselves are not compared.
    for (float pitch : {90.0f, -90.0f, 270.0f}) {
        for (float yaw : {0.0f, 30.0f, 200.0f}) {
            Quaternion q = Quaternion::Euler(pitch, yaw, 0);
            Vector3 back = q.eulerAngles();
            SCOPED_TRACE(back.ToString());
            ExpectSameRotation(Quaternion::Euler(back), q);
        }
    }
}

TEST(Euler, AxesFollowTheEngineConvention) {
    // Yaw 90 turns forward (+Z) to the right (+X); pitch 90 turns forward down (-Y).
    Vector3 f = Quaternion::Euler(0, 90, 0) * Vector3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    Vector3 d = Quaternion::Euler(90, 0, 0) * Vector3::forward();
    EXPECT_NEAR(d.y, -1, 1e-5);
    // Roll is applied first, then pitch, then yaw.
    Quaternion composed = Quaternion::Euler(0, 30, 0) * Quaternion::Euler(20, 0, 0) * Quaternion::Euler(0, 0, 10);
    ExpectSameRotation(Quaternion::Euler(20, 30, 10), composed);
}

TEST(Euler, IsTheProductOfItsThreeAxisTurnsToTheBit) {
    // Replays depend on every rotation coming out the same, signed zeros included.
    auto bits = [](Quaternion q) {
        // Comparing floats with == would take 0.0 and -0.0 as equal, so the 16 bytes are copied
        // out and compared as integers.
        std::array<uint32_t, 4> b;
        std::memcpy(b.data(), &q, sizeof(b));
        return b;
    };
    const float angles[] = {0.0f, -0.0f, 1e-7f, -3.5f, 17.25f, 90.0f, -90.0f, 179.9f, 180.0f, 359.0f, 720.5f, -1234.5f};
    for (float x : angles)
        for (float y : angles)
            for (float z : angles) {
                Quaternion want = Quaternion::AngleAxis(y, Vector3::up()) * Quaternion::AngleAxis(x, Vector3::right()) *
                                  Quaternion::AngleAxis(z, Vector3::forward());
                ASSERT_EQ(bits(Quaternion::Euler(x, y, z)), bits(want)) << x << " " << y << " " << z;
            }
}

TEST(LookRotation, PointsForwardAlongTheDirection) {
    // The rotated forward vector has length 1, so the direction must be unit length too before the
    // distance between them can be zero.
    Vector3 dir = Vector3(1, 2, 3).normalized();
    Quaternion q = Quaternion::LookRotation(dir);
    Vector3 f = q * Vector3::forward();
    EXPECT_NEAR(Vector3::Distance(f, dir), 0.0f, 1e-5f);
    EXPECT_GT((q * Vector3::up()).y, 0.0f);
}

TEST(Mathf, RoundToIntRoundsHalvesToEven) {
    // A half goes to its even neighbour, so 1.5 and 2.5 both give 2.
    EXPECT_EQ(Mathf::RoundToInt(0.5f), 0);
    EXPECT_EQ(Mathf::RoundToInt(1.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::RoundToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::RoundToInt(2.6f), 3);
}

TEST(Mathf, AngleHelpers) {
    // The shortest signed turn: from 350 to 10 is +20 through 360, not -340.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    // Half of the +20 turn is added to 350, and the result stays 360 instead of wrapping to 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    // The fraction (30 - 10) / (20 - 10) is 2 and is clamped to 1. Lerp clamps its factor in the
    // same way, so 2 gives the end value 10.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 30), 1.0f);
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 10, 2), 10);
}

TEST(Matrix, InverseUndoesTRS) {
    // The scale differs per axis, so an inverse that merely transposed the upper 3x3 part would
    // not bring the point back.
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 3, 4});
    Vector3 p{5, -6, 7};
    Vector3 back = m.inverse().MultiplyPoint(m.MultiplyPoint(p));
    EXPECT_NEAR(Vector3::Distance(p, back), 0.0f, 1e-4f);
}
