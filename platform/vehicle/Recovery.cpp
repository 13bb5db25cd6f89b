#include "platform/vehicle/Recovery.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle {
namespace {

constexpr float kProbeAbove = 6;     // metres above the vehicle the ground search starts
constexpr float kProbeBelow = 20;    // and how far below it reaches
constexpr float kClearance = 0.3f;   // the wheels drop the last bit onto the ground

}  // namespace

void Recovery::describe(engine::Binder<Recovery>& b) {
  b.field("button", &Recovery::button).field("tilt_degrees", &Recovery::tilt_degrees);
  b.op("PutBackOnWheels", &Recovery::PutBackOnWheels);
}

bool Recovery::tipped_over(const VehicleController& vehicle) const {
  engine::Vec3 up = vehicle.transform().up();
  return up.y < std::cos(tilt_degrees * engine::kDegToRad);
}

bool Recovery::put_back() {
  VehicleController* vc = driven_vehicle(engine());
  if (!vc || !tipped_over(*vc)) return false;
  engine::GameObject& v = vc->game_object();
  if (auto* rb = v.get_component<engine::RigidBody>(); rb && rb->is_kinematic()) return false;  // held by the level
  engine::Transform& t = v.transform();
  engine::Vec3 p = t.position();
  // Heading from the chassis' forward axis, or from its up axis when it lies nose down or up.
  engine::Vec3 f = t.forward();
  if (std::fabs(f.y) > 0.95f) f = t.up() * (f.y > 0 ? 1.0f : -1.0f);
  float yaw = std::atan2(f.x, f.z) * engine::kRadToDeg;
  float ground = p.y;
  if (auto* physics = engine::PhysicsWorld::of(engine())) {
    engine::RaycastFilter filter;
    filter.ignore = v.ref();
    filter.ignore_too = vc->towed_trailer();
    if (auto hit = physics->raycast(p + engine::Vec3{0, kProbeAbove, 0}, p - engine::Vec3{0, kProbeBelow, 0}, filter))
      ground = hit->point.y;
  }
  t.set_position({p.x, ground + kClearance, p.z});
  t.set_euler({0, yaw, 0});
  return true;
}

void Recovery::update() {
  engine::GameObject* b = button.get();
  if (!b) return;
  VehicleController* vc = driven_vehicle(engine());
  bool show = vc && tipped_over(*vc);
  if (b->active_self() != show) b->set_active(show);
}

}  // namespace platform::vehicle
