/*
 * Deletes Bullet objects where Bullet's header makes their types complete. std::default_delete
 * refuses an incomplete type at compile time, so headers with only forward declarations can still
 * own them.
 */
#include "physics/BulletOwned.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

void BulletDeleter::operator()(btCollisionShape* p) const { std::default_delete<btCollisionShape>{}(p); }
void BulletDeleter::operator()(btCompoundShape* p) const { std::default_delete<btCompoundShape>{}(p); }
void BulletDeleter::operator()(btCollisionObject* p) const { std::default_delete<btCollisionObject>{}(p); }
void BulletDeleter::operator()(btRigidBody* p) const { std::default_delete<btRigidBody>{}(p); }
void BulletDeleter::operator()(btTriangleMesh* p) const { std::default_delete<btTriangleMesh>{}(p); }

}  // namespace engine
