/*
 * Eases a distance, a height and a heading from frame to frame and places the camera from them.
 * SetViewConfiguration sets the starting distance and height and the goals Update eases them
 * towards. Reset has to come before the first Update on a new target: it seeds the last position
 * and velocity from which Update estimates the travel direction, and a stale position would read
 * as a burst of speed.
 */
#include "camera/CameraSmoothFollow.h"

#include <cmath>

#include "engine/Time.h"
#include "physics/Rigidbody.h"

using namespace engine;

void CameraSmoothFollow::SetViewConfiguration(const ViewConfiguration& config) {
    distance = config.viewDistance;
    height = config.viewHeight;
    rotationDamping = config.rotationDamping;
    viewHeightRatio = config.viewHeightRatio;
    heightDamping = config.heightDamping;
    mDefaultDistance = config.defaultDistance;
    mDefaultHeight = config.defaultHeight;
    mNosDistance = config.nitroDistance;
    mNosHeight = config.nitroHeight;
}

void CameraSmoothFollow::Reset(Transform&, Transform* target, Vector3 targetOffset) {
    if (!target) return;
    Rigidbody* body = target->gameObject().GetComponent<Rigidbody>();
    if (!body) body = target->gameObject().GetComponentInParent<Rigidbody>();
    mRigidBody = body;
    // The same sum as the focus in Update, so the offset is not mistaken for motion.
    m_smoothLastPos = target->position() + targetOffset;
    m_smoothVelocity = target->forward() * 2.0f;
    m_smoothTargetAngle = target->eulerAngles().y;
}

void CameraSmoothFollow::Update(Transform& camera, Transform* target, Vector3 targetOffset) {
    if (!target) return;
    const float dt = Time::deltaTime;

    float pitch = target->eulerAngles().x;
    // A nose raised 10 degrees reads as 350, which the upper bound keeps out; distance holds still
    // during a drop.
    if (pitch > kDropPitch && pitch < 180.0f) {
        height = Mathf::Lerp(height, kDropHeight, dt);
    } else {
        float speed = 0.0f;
        if (Rigidbody* body = mRigidBody.get()) speed = body->velocity().magnitude();
        if (speed > kNitroViewSpeed) {
            distance = Mathf::Lerp(distance, mNosDistance, dt);
            height = Mathf::Lerp(height, mNosHeight, dt);
        } else {
            distance = Mathf::Lerp(distance, mDefaultDistance, dt);
            height = Mathf::Lerp(height, mDefaultHeight, dt * kDefaultHeightRate);
        }
    }

    // The heading comes from where the car went since the last frame; a frozen frame (game
    // time stopped) has no motion to read.
    Vector3 focus = target->position() + targetOffset;
    if (dt > 0.0f) {
        Vector3 v{(focus.x - m_smoothLastPos.x) / dt, 0.0f, (focus.z - m_smoothLastPos.z) / dt};
        if (v.magnitude() > kHeadingSpeed) {
            m_smoothVelocity = Vector3::Lerp(m_smoothVelocity, v, velocityDamping * dt);
            // Zero points along +z and 90 along +x: a smoothed velocity of (3, 0, 3) gives 45
            // degrees.
            m_smoothTargetAngle = std::atan2(m_smoothVelocity.x, m_smoothVelocity.z) * Mathf::Rad2Deg;
        }
    }
    m_smoothLastPos = focus;
    if (!followVelocity) m_smoothTargetAngle = target->eulerAngles().y;

    float yaw = Mathf::LerpAngle(camera.eulerAngles().y, m_smoothTargetAngle, rotationDamping * dt);
    // Damping over the frame time: at any ordinary frame rate the height is taken at once.
    float heightFactor = dt > 0.0f ? heightDamping / dt : 1.0f;
    float camY = Mathf::Lerp(camera.position().y, focus.y + height, heightFactor);

    Vector3 back = Quaternion::Euler(0.0f, yaw, 0.0f) * Vector3::forward();
    // back points along the yaw, so subtracting it puts the camera behind the focus.
    Vector3 place = focus - back * distance;
    place.y = camY;
    camera.set_position(place);
    camera.LookAt(focus + Vector3::up() * (height * viewHeightRatio));
}
