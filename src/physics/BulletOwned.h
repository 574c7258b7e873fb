#pragma once
// Owning pointers to Bullet objects that headers can hold without including Bullet.

#include <memory>

class btCollisionShape;
class btCompoundShape;
class btCollisionObject;
class btRigidBody;
class btTriangleMesh;

namespace engine {

struct BulletDeleter {
    void operator()(btCollisionShape* p) const;
    void operator()(btCompoundShape* p) const;
    void operator()(btCollisionObject* p) const;
    void operator()(btRigidBody* p) const;
    void operator()(btTriangleMesh* p) const;
};

template <class T>
using BulletPtr = std::unique_ptr<T, BulletDeleter>;

}  // namespace engine
