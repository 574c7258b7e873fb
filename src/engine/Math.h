/*
 * Supplies the value types that the engine's geometry is written in, with short operations inline
 * and longer ones only declared. The scalar helpers in Mathf carry the rules for clamping and
 * angle wrapping, and the vector, quaternion and colour types build on them. Quaternions and
 * matrices start as identity, and in both kinds of product the right-hand factor acts first.
 * YawTurn alone keeps a result from one call to the next.
 */
#pragma once
// Engine math. Left-handed, Y up, Z forward, X right. Euler angles are in degrees and are
// applied Z first, then X, then Y (so yaw is outermost), matching the conventions the game's
// level maps and tuning values were authored in.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest normal float, not the spacing of floats around 1, so adding it to an ordinary value
// changes nothing.
inline constexpr float Epsilon = 1.17549435e-38f;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// lo must not be above hi. A NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// Clamping t keeps the result between the ends: Lerp(10, 20, 1.5) is 20, where LerpUnclamped gives
// 25.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works with descending ends: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75. Equal ends give 0
// instead of a division by zero.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Zero counts as positive, so the result is never 0.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
// floor rounds downwards, so negative input wraps up from the far end: Repeat(-30, 360) is 330.
// The clamp catches rounding that would fall just outside the range. length must not be zero.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    // Folds the second half of the doubled range back down: with length 3, t = 4 gives 3 - |4 - 3|
    // = 2.
    return length - std::fabs(t - length);
}
// Shortest signed difference between two angles in degrees, in -180..180.
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw difference of -340 wraps to 20; from 10 to 350 it is 340 and becomes
    // -20. An exact half turn comes out as +180 in either direction.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// The result may leave 0..360: LerpAngle(350, 10, 1) is 370.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta) {
    // Returning the target itself prevents overshoot and lets callers compare for arrival exactly.
    // A negative maxDelta moves away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    // Returns target as given, not the unwrapped equivalent. From 350 to 10, a maxDelta of 30
    // gives 10, while a maxDelta of 5 heads for 370 and gives 355.
    if (-maxDelta < d && d < maxDelta) return target;
    return MoveTowards(current, current + d, maxDelta);
}
// Rounds halves to the even neighbour, as the platform's rounding does.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// A plain cast truncates toward zero, so floor is needed for negatives: -1.5 gives -2. The value
// has to fit in an int.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
inline bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, about 0.001 around 1000. Near zero it almost
    // vanishes, so 0 and 1e-7 are not approximately equal.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = Infinity);
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = Infinity);
}  // namespace Mathf

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    // Compares components exactly, with no tolerance.
    bool operator==(const Vector2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Mathf::Clamp01(t); return a + (b - a) * t; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 negativeInfinity() {
        return {-Mathf::Infinity, -Mathf::Infinity, -Mathf::Infinity};
    }

    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vector3&) const = default;
    // Index 0 is x and 1 is y; every other index gives z, with no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        float m = magnitude();
        // Vectors of length 1e-5 or less become zero instead of being divided by almost nothing,
        // so callers that need a direction have to check for a zero result.
        return m > 1e-5f ? *this / m : zero();
    }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(Vector3 a, Vector3 b) {
        // Under these axes Cross(up, forward) is right, the order LookRotation depends on;
        // swapping the arguments flips the sign.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // The zero test matters when maxDelta is negative: the first test then fails even at the
        // target, and d / m would divide by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    static float Angle(Vector3 from, Vector3 to);
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 normal);
    // Each axis runs its own spring, so maxSpeed limits each component separately and not the
    // length of the motion.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float deltaTime, float maxSpeed = Mathf::Infinity);
    // All three components must be negative infinity; a single finite one makes this false.
    bool IsNegativeInfinity() const { return std::isinf(x) && x < 0 && std::isinf(y) && y < 0 && std::isinf(z) && z < 0; }
    std::string ToString() const;
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

    // Euler angles in degrees: rotation about Z, then X, then Y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float deg, Vector3 axis);
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    // Negating the vector part inverts a rotation only at unit length, as there is no division by
    // the squared length.
    static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(Quaternion a, Quaternion b);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);

    // Angles in 0..360 that rebuild this rotation through Euler().
    Vector3 eulerAngles() const;
    Quaternion normalized() const;

    // Combines two rotations with o applied first, then this one. The order matters, as turns
    // about different axes do not commute.
    Quaternion operator*(Quaternion o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
                w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const;
    // An exact comparison: q and -q turn alike yet are unequal here. Angle() treats them as the
    // same.
    bool operator==(const Quaternion&) const = default;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static Color Lerp(Color a, Color b, float t) {
        // Alpha is blended in the same way as the colour channels, and t outside 0..1 stops at an
        // end.
        t = Mathf::Clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // "#RRGGBB" or "#RRGGBBAA"; anything else gives white.
    static Color FromHex(std::string_view hex);
    bool operator==(const Color&) const = default;
};

// Column-major 4x4 matrix, for transforms and the renderer.
struct Matrix4x4 {
    // Starts as identity, which Ortho, View and a failed inverse() rely on. Being column-major, it
    // keeps the translation in m[12], m[13] and m[14].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // View matrix of a camera at `position` with rotation `rotation` (looks along +Z).
    static Matrix4x4 View(Vector3 position, Quaternion rotation);
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 inverse() const;
};

struct Bounds {
    Vector3 center;
    // Half the size along each axis, so a box 2 wide has an extent of 1. A default box is a single
    // point at the origin, and that point stays inside when Encapsulate grows it.
    Vector3 extents;
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    bool Contains(Vector3 p) const;
    void Encapsulate(Vector3 p);
};

// A spin about the up axis, kept for the last angle asked: a spinning pick-up turns by the same
// angle frame after frame (every frame, with a fixed frame time).
class YawTurn {
public:
    // Returns a reference to the stored turn, which a later call with another angle overwrites;
    // copy it to keep it. The call changes members without a lock, so an instance must not be
    // shared between threads unguarded.
    const Quaternion& operator()(float degrees) {
        // Comparing bits instead of values keeps 0 and -0 apart, so a cached turn is exactly what
        // Euler would give, and a repeated NaN with the same bits still matches.
        if (!known_ || std::memcmp(&degrees, &degrees_, sizeof(float)) != 0) {
            turn_ = Quaternion::Euler(0.0f, degrees, 0.0f);
            degrees_ = degrees;
            known_ = true;
        }
        return turn_;
    }

private:
    Quaternion turn_;
    float degrees_ = 0.0f;
    // Makes the first call compute its turn even when the angle is 0, the starting value of
    // degrees_.
    bool known_ = false;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // All four edges count as inside, so a point on the border shared by two touching rectangles
    // is in both. A negative width or height contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

}  // namespace engine
