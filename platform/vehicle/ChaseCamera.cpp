#include "platform/vehicle/ChaseCamera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle {
void ChaseCamera::describe(engine::Binder<ChaseCamera>& b) {
  b.field("distance", &ChaseCamera::distance)
      .field("towing_distance", &ChaseCamera::towing_distance)
      .field("height", &ChaseCamera::height)
      .field("look_height", &ChaseCamera::look_height)
      .field("follow_rate", &ChaseCamera::follow_rate)
      .field("clearance", &ChaseCamera::clearance);
}

engine::Vec3 ChaseCamera::desired_position(engine::Vec3 position, engine::Vec3 forward, bool towing) const {
  // Behind along the ground: a truck tipping its nose does not swing the camera.
  engine::Vec3 flat{forward.x, 0, forward.z};
  const float len = engine::length(flat);
  flat = len > 1e-4f ? flat * (1 / len) : engine::Vec3{0, 0, 1};
  return position - flat * (towing ? towing_distance : distance) + engine::Vec3{0, height, 0};
}

void ChaseCamera::late_update() {
  VehicleController* driven = driven_vehicle(engine());
  if (!driven) return;
  engine::GameObject* vehicle = &driven->game_object();
  const engine::Transform& vt = vehicle->transform();
  const engine::ObjectRef trailer = driven->towed_trailer();
  const engine::Vec3 target = vt.position() + engine::Vec3{0, look_height, 0};
  engine::Vec3 want = desired_position(vt.position(), vt.forward(), !trailer.empty());
  float reach = -1;  // how far from the target the camera may be; < 0: any

  // Never behind a wall: pull in before the first solid thing between them.
  if (auto* physics = engine::PhysicsWorld::of(engine())) {
    engine::RaycastFilter filter;
    filter.ignore = vehicle->ref();
    filter.ignore_too = trailer;
    if (auto hit = physics->raycast(target, want, filter)) {
      const engine::Vec3 dir = want - target;
      const float full = engine::length(dir);
      const float keep = std::max(0.0f, hit->distance - clearance);
      if (full > 1e-4f) want = target + dir * (keep / full);
      reach = keep;
    }
  }

  engine::Transform& t = transform();
  const bool new_vehicle = !(followed_ == vehicle->ref());
  followed_ = vehicle->ref();
  engine::Vec3 pos = want;
  if (!new_vehicle) {
    // Exponential easing on scaled time: the same path at any frame rate.
    const float dt = time().delta_time;
    const float k = 1 - std::exp(-follow_rate * dt);
    pos = engine::lerp(t.position(), want, k);
    if (dt <= 0) pos = t.position();
    // Easing must not carry it through what the ray hit.
    if (reach >= 0 && engine::length(pos - target) > reach) pos = want;
  }
  t.set_position(pos);
  const engine::Vec3 look = target - pos;
  if (engine::length(look) > 1e-4f) t.set_rotation(engine::look_rotation(look));
}

}  // namespace platform::vehicle
