/*
 * Registers a collider with the engine's PhysicsWorld while it is enabled. remove_collider clears
 * physics_, so the destructor does nothing more after a normal on_disable.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
  // Objects can go without on_disable (the world being torn down): leave the world here.
  if (physics_) physics_->remove_collider(*this);
}

// Searches from its own object upwards; a disabled body is passed over and an active one further
// up is returned instead.
RigidBody* Collider::attached_rigidbody() const {
  for (GameObject* o = &game_object(); o; o = o->parent_object())
    for (auto& c : o->components())
      if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->is_active_and_enabled()) return rb;
  return nullptr;
}

void Collider::on_enable() {
  if (auto* p = PhysicsWorld::of(engine()))
    p->add_collider(*this);
  else
    log_once(LogLevel::Debug, "collider-no-physics", "Collider enabled with no PhysicsWorld installed");
}

void Collider::on_disable() {
  if (physics_) physics_->remove_collider(*this);
}

}  // namespace engine
