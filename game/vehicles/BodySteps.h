// The small physical steps the vehicle tasks take on scene objects: damp a
// vehicle's motion (its linear drag), freeze or free its body, copy a pose.
// Every step does nothing on an empty reference or a missing body, like the
// other null-safe handle helpers.
//
//   set_drag(game_object().ref(), 3);                  // the truck brakes hard
//   copy_pose(at(player, L), at(truckpos, L));          // snapped into place
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/RigidBody.h"

namespace game {

// The physics body of `object` itself.
inline engine::RigidBody* body_of(const engine::ObjectRef& object) {
  engine::GameObject* o = object.get();
  return o ? o->get_component<engine::RigidBody>() : nullptr;
}

// Linear drag (velocity damping) of the object's body.
inline void set_drag(const engine::ObjectRef& object, float drag) {
  if (auto* body = body_of(object)) body->set_drag(drag);
}

// A kinematic body is no longer moved by physics; freeing it again leaves it at rest where it stands.
inline void set_kinematic(const engine::ObjectRef& object, bool kinematic) {
  if (auto* body = body_of(object)) body->set_kinematic(kinematic);
}

// Pose of `object` := world position, then world rotation, of `from`.
inline void copy_pose(const engine::ObjectRef& object, const engine::ObjectRef& from) {
  engine::GameObject* o = object.get();
  engine::GameObject* at = from.get();
  if (!o || !at) return;
  o->transform().set_position(at->transform().position());
  o->transform().set_rotation(at->transform().rotation());
}

}  // namespace game
