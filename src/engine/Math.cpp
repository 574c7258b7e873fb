/*
 * Carries out the longer calculations of the engine's math: spring smoothing, rotations, colour
 * parsing, 4x4 matrices and boxes. Rotations pass between three forms: Euler angles become
 * quaternions directly, while eulerAngles and LookRotation go through 3x3 matrix rows by way of
 * ToMatrix and FromMatrix. TRS puts the same rows into a full matrix, and View inverts a TRS to
 * get the camera transform. Nothing is remembered between calls; the spring's velocity lives with
 * the caller.
 */
#include "engine/Math.h"

#include <fmt/format.h>

namespace engine {

namespace Mathf {
// Advances current by one time step and writes the new speed back through velocity, so the caller
// has to hand in the same variable on the next step for the motion to stay smooth. The lower bound
// on smoothTime keeps the division for omega finite.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    // Critically damped spring, the closed form game cameras have always used.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of e^-x that needs no call to exp: at x = 1 it gives 1 / 2.715 =
    // 0.3683, against the true 0.3679.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    // Limits speed by limiting the distance the spring sees. With current 0, target 100, maxSpeed
    // 10 and smoothTime 0.5, change goes from -100 to -5 and the working target becomes 5. An
    // infinite maxSpeed leaves change as it is.
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // Both sides agree when the step has passed the real target: rising and now above it, or
    // falling and now not above it. The result then lands exactly on the target and the velocity
    // drops to zero, so the spring does not swing back.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = deltaTime > 0 ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    // Restates the target as the nearest equivalent angle: from 350 to 10 it becomes 370, so the
    // value climbs 20 degrees instead of falling 340. The result is not wrapped back into 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}
}  // namespace Mathf

float Vector3::Angle(Vector3 from, Vector3 to) {
    float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    // A zero-length vector has no direction, so the angle is given as 0 instead of dividing by
    // zero.
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN.
    float d = Mathf::Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Mathf::Rad2Deg;
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 normal) {
    float sq = normal.sqrMagnitude();
    if (sq < Mathf::Epsilon) return v;
    // Dividing by the squared length means the normal need not be a unit vector: v (1, 1, 0) with
    // normal (0, 2, 0) subtracts normal * 2/4 and leaves (1, 0, 0).
    return v - normal * (Dot(v, normal) / sq);
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float deltaTime, float maxSpeed) {
    return {Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

std::string Vector3::ToString() const { return fmt::format("({:.2f}, {:.2f}, {:.2f})", x, y, z); }

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.normalized();
    // A quaternion stores half the turn: 90 degrees about up gives (0, 0.7071, 0, 0.7071). The
    // axis may have any length above the cut-off in Vector3::normalized.
    float half = deg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace {
// AngleAxis about one of the unit axes, which needs no normalising: every frame turns wheels
// and spinning pick-ups through Euler. The other components are 0 * sin, as AngleAxis gives
// them (a signed zero), so the result is the same to the bit.
Quaternion AxisTurn(float deg, int axis) {
    float half = deg * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    float c = std::cos(half);
    return {(axis == 0 ? 1.0f : 0.0f) * s, (axis == 1 ? 1.0f : 0.0f) * s, (axis == 2 ? 1.0f : 0.0f) * s, c};
}
}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
    // The right-hand factor of a product acts first, so this order turns about Z, then X, then Y.
    // eulerAngles relies on it, and changing one means changing the other.
    return AxisTurn(yDeg, 1) * AxisTurn(xDeg, 0) * AxisTurn(zDeg, 2);
}

namespace {
// Rotation matrix rows of a unit quaternion.
void ToMatrix(const Quaternion& q, float r[3][3]) {
    // The formulas hold only for unit length. Column 0 of the result is where the X axis ends up,
    // column 1 the Y axis and column 2 the Z axis.
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r[0][0] = 1 - 2 * (yy + zz); r[0][1] = 2 * (xy - wz);     r[0][2] = 2 * (xz + wy);
    r[1][0] = 2 * (xy + wz);     r[1][1] = 1 - 2 * (xx + zz); r[1][2] = 2 * (yz - wx);
    r[2][0] = 2 * (xz - wy);     r[2][1] = 2 * (yz + wx);     r[2][2] = 1 - 2 * (xx + yy);
}

Quaternion FromMatrix(const float r[3][3]) {
    Quaternion q;
    float trace = r[0][0] + r[1][1] + r[2][2];
    // For a unit quaternion the trace is 4w² - 1, so a positive trace means |w| is above 0.5 and
    // s, which is 4|w|, is a good divisor. The other branches instead solve first for the largest
    // of x, y and z, because dividing by a component near zero would magnify rounding.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q.w = 0.25f * s;
        q.x = (r[2][1] - r[1][2]) / s;
        q.y = (r[0][2] - r[2][0]) / s;
        q.z = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        // A half turn about X has the diagonal 1, -1, -1: s is 4, x becomes 1 and the other
        // components 0.
        float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2;
        q.w = (r[2][1] - r[1][2]) / s;
        q.x = 0.25f * s;
        q.y = (r[0][1] + r[1][0]) / s;
        q.z = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2;
        q.w = (r[0][2] - r[2][0]) / s;
        q.x = (r[0][1] + r[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (r[1][2] + r[2][1]) / s;
    } else {
        float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2;
        q.w = (r[1][0] - r[0][1]) / s;
        q.x = (r[0][2] + r[2][0]) / s;
        q.y = (r[1][2] + r[2][1]) / s;
        q.z = 0.25f * s;
    }
    return q.normalized();
}

float Wrap360(float deg) {
    // fmod keeps the sign of its input, so -90 needs the added 360 to become 270. Values within
    // 0.0001 of a full turn snap to 0, so that rounding noise around zero does not show up as
    // 359.9999.
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
    float r[3][3];
    ToMatrix(normalized(), r);
    // With the Z, X, Y order, r[1][2] equals minus the sine of the pitch; the clamp keeps asin
    // within its domain after rounding.
    float sx = Mathf::Clamp(-r[1][2], -1.0f, 1.0f);
    float x, y, z;
    // The limit is reached within about a quarter of a degree of vertical, where the entries used
    // for yaw and roll come close to zero.
    if (std::fabs(sx) > 0.99999f) {
        // Looking straight up or down: yaw and roll share one axis, so roll is taken as zero.
        x = sx > 0 ? 90.0f : -90.0f;
        z = 0.0f;
        // Yaw absorbs the roll that was dropped. Looking up it becomes yaw minus roll, so
        // Euler(90, 30, 10) reads back as (90, 20, 0), which is the same rotation; looking down it
        // becomes yaw plus roll.
        y = sx > 0 ? std::atan2(r[0][1], r[0][0]) * Mathf::Rad2Deg
                   : std::atan2(-r[0][1], r[0][0]) * Mathf::Rad2Deg;
    } else {
        x = std::asin(sx) * Mathf::Rad2Deg;
        y = std::atan2(r[0][2], r[2][2]) * Mathf::Rad2Deg;
        z = std::atan2(r[1][0], r[1][1]) * Mathf::Rad2Deg;
    }
    return {Wrap360(x), Wrap360(y), Wrap360(z)};
}

Quaternion Quaternion::normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    // A quaternion of almost no length holds no usable rotation, so it turns into identity.
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
}

Vector3 Quaternion::operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    // Gives the same vector as q * v * inverse(q) with two cross products in place of two
    // quaternion products. The quaternion has to be of unit length, or the vector is distorted as
    // well as turned.
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    // normalized() returns zero for a tiny vector, so a missing direction ends here as identity.
    if (f.sqrMagnitude() < 1e-10f) return identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.sqrMagnitude() < 1e-10f) {
        // Forward parallel to up: any right-hand axis will do.
        r = Vector3::Cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
        // The second cross product leaves the part of the helper axis that is perpendicular to f.
        // For f straight up, the helper is right, the first product is (0, 0, 1) and this one
        // gives (1, 0, 0).
        r = Vector3::Cross(f, r);
    }
    r = r.normalized();
    // Rebuilding up from f and r makes the three axes perpendicular even when the given up was
    // tilted toward forward.
    Vector3 u = Vector3::Cross(f, r);
    float m[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
    return FromMatrix(m);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.normalized(), b = to.normalized();
    float d = Vector3::Dot(a, b);
    if (d > 0.999999f) return identity();
    // For opposite directions the cross product below vanishes and names no axis, so any axis
    // perpendicular to a serves for the half turn. Right is tried first, then up for when a itself
    // lies along right.
    if (d < -0.999999f) {
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Adding 1 to the cosine gives a quaternion of half the angle without trigonometry: right to
    // up gives (0, 0, 1, 1), which normalises to 90 degrees about Z. A zero-length input gives (0,
    // 0, 0, 1), identity.
    return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    float d = Dot(a, b);
    // q and -q are the same rotation, so flipping b when the dot product is negative takes the
    // shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Close to 1 the sine below approaches zero and the weights lose precision; over so short an
    // arc Lerp is nearly indistinguishable.
    if (d > 0.9995f) return Lerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    t = Mathf::Clamp01(t);
    if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    // Blending straight across shortens the quaternion, hence the normalising. The turn speed is
    // not quite even over t, as it is in Slerp.
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    // The absolute value treats q and -q as equal, so the result stays within 0..180.
    float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
    // Differences below about 0.16 degrees count as zero, which RotateTowards uses to finish
    // exactly on its goal.
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // With 90 degrees to go and maxDegrees 30, t is 1/3. The early return above also keeps this
    // division away from zero.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Color Color::FromHex(std::string_view hex) {
    if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return white();
    // Reads two hex digits as 0..255, "80" giving 8 * 16 + 0 = 128, or returns -1 at a character
    // that is not a hex digit.
    auto byte = [&](size_t i) -> int {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char c = hex[k];
            v *= 16;
            if (c >= '0' && c <= '9') v += c - '0';
            else if (c >= 'a' && c <= 'f') v += c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v += c - 'A' + 10;
            else return -1;
        }
        return v;
    };
    // Six digits carry no alpha, so the colour is opaque.
    int r = byte(0), g = byte(2), b = byte(4), a = hex.size() == 8 ? byte(6) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return white();
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
    float r[3][3];
    ToMatrix(q, r);
    Matrix4x4 out;
    for (int row = 0; row < 3; ++row) {
        // Scaling whole columns makes a point scale first, then rotate, then move. q must be of
        // unit length, since ToMatrix does not normalise it.
        out.at(row, 0) = r[row][0] * s.x;
        out.at(row, 1) = r[row][1] * s.y;
        out.at(row, 2) = r[row][2] * s.z;
        out.at(row, 3) = t[row];
    }
    out.at(3, 0) = out.at(3, 1) = out.at(3, 2) = 0;
    out.at(3, 3) = 1;
    return out;
}

Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    Matrix4x4 p;
    // A new matrix starts as identity, and the 1 left in the last corner would spoil w.
    std::fill(std::begin(p.m), std::end(p.m), 0.0f);
    float f = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    p.at(0, 0) = f / aspect;
    p.at(1, 1) = f;
    // Depth runs from -1 at zNear to 1 at zFar once divided by w, which the -1 below sets to the
    // distance along -Z.
    p.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    p.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    p.at(3, 2) = -1;
    return p;
}

Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
    Matrix4x4 o;
    // Entries not set here keep their identity values, so w stays 1 and there is no perspective
    // divide.
    o.at(0, 0) = 2 / (r - l);
    o.at(1, 1) = 2 / (t - b);
    o.at(2, 2) = -2 / (f - n);
    o.at(0, 3) = -(r + l) / (r - l);
    o.at(1, 3) = -(t + b) / (t - b);
    o.at(2, 3) = -(f + n) / (f - n);
    return o;
}

Matrix4x4 Matrix4x4::View(Vector3 position, Quaternion rotation) {
    // The camera looks along +Z; the clip space convention looks along -Z, hence the flip.
    Matrix4x4 flip;
    flip.at(2, 2) = -1;
    // The inverse carries world points into the camera's space: for an unturned camera at the
    // origin, (0, 0, 5) comes out as (0, 0, -5).
    return flip * TRS(position, rotation, Vector3::one()).inverse();
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
    // Column by column, the four rows of a column side by side (the compiler packs them into
    // one vector); each entry still sums its products in the order k = 0..3 from zero, so the
    // results are the same to the bit as the textbook loop.
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        const float b0 = o.m[col * 4 + 0], b1 = o.m[col * 4 + 1], b2 = o.m[col * 4 + 2], b3 = o.m[col * 4 + 3];
        float* out = r.m + col * 4;
        for (int row = 0; row < 4; ++row)
            out[row] = 0.0f + m[row] * b0 + m[4 + row] * b1 + m[8 + row] * b2 + m[12 + row] * b3;
    }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Only a projective matrix makes w differ from 1. A w of zero has no finite point, so the
    // undivided values are returned.
    if (w != 0.0f && w != 1.0f) return {x / w, y / w, z / w};
    return {x, y, z};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    // Leaves out the translation column, so directions and offsets are rotated and scaled but not
    // moved.
    return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
            at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::inverse() const {
    // Cofactor expansion; fine for the handful of inversions a frame needs.
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses four of the cofactors, which is why they are computed before the determinant is
    // known.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // A singular matrix yields identity. The limit is absolute, so a uniform scale of 1e-7, with
    // determinant 1e-21, is treated as singular too.
    if (std::fabs(det) < 1e-20f) return r;
    det = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * det;
    return r;
}

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    // Points on the faces count as inside.
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void Bounds::Encapsulate(Vector3 p) {
    // Works on the corners, since growing one side moves the centre as well. A box at the origin
    // with extents 1 that takes in (3, 0, 0) ends with centre (1, 0, 0) and extents (2, 1, 1).
    Vector3 lo = min(), hi = max();
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
}

}  // namespace engine
