// Between an object's Transform and the Bullet body under it, for the vehicle
// components. Internal to the vehicle package.
//
// A vehicle's frame is its object's frame: the engine's RigidBody keeps the
// body's world transform equal to the object's pose, so a difference before a
// physics step means game code put the object somewhere new.
#pragma once
#include <btBulletDynamicsCommon.h>

#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "platform/vehicle/dynamics/Pose.h"

namespace platform::vehicle {

inline Pose pose_of(const engine::Transform& t) {
  const engine::Vec3 p = t.position();
  const engine::Quat q = t.rotation().normalized();
  return {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
}

inline void put(engine::Transform& t, const Pose& p) {
  t.set_position({p.px, p.py, p.pz});
  t.set_rotation(engine::Quat(p.qw, p.qx, p.qy, p.qz));
}

inline Pose pose_of(const btRigidBody& body) {
  const btTransform& tr = body.getWorldTransform();
  const btQuaternion q = tr.getRotation();
  return {tr.getOrigin().x(), tr.getOrigin().y(), tr.getOrigin().z(), q.w(), q.x(), q.y(), q.z()};
}

// True when the object's pose is no longer the body's: a teleport by game code.
// The slack covers the round trip of a pose through a parent's frame.
inline bool placed_elsewhere(const engine::Transform& t, const btRigidBody& body) {
  const btTransform& tr = body.getWorldTransform();
  const engine::Vec3 p = t.position();
  if ((engine::to_bt(p) - tr.getOrigin()).length() > 1e-3f) return true;
  return engine::to_bt(t.rotation().normalized()).angleShortestPath(tr.getRotation()) > 1e-3f;
}

}  // namespace platform::vehicle
