/*
 * Gives an object's rigid body trailer wheels and a hitch to a tractor, and watches that hitch.
 * hitch_to builds trailer_ on the existing body; fixed_update then checks both sides before each
 * step and either unhitches or realigns, and late_update moves the wheel objects. unhitch drops
 * only the joint and keeps the wheels, while release destroys the whole Trailer and is what
 * disabling, destruction and a new hitch go through.
 */
#include "platform/vehicle/TrailerBody.h"

#include <numbers>
#include <optional>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneManager.h"
#include "platform/vehicle/BodyPose.h"
#include "platform/vehicle/TuningFile.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/dynamics/Trailer.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"

namespace platform::vehicle {
namespace {

// The preset carried by a body of another mass: its brakes scale along.
TrailerTuning fit_to_mass(TrailerTuning t, float mass) {
  // Scaled before the mass is overwritten, as the ratio needs the preset's own: a 2000 kg preset
  // with 10000 N of brakes on a 3000 kg body gets 15000 N.
  t.chassis.max_brake_force *= mass / t.chassis.mass;
  t.chassis.mass = mass;
  return t;
}

// Comparing with the expected pointer also catches a RigidBody whose Bullet body has been replaced
// since the hitch was made.
bool body_in_world(const engine::RigidBody* rb, const btRigidBody* expected) {
  return rb && rb->in_physics() && rb->bt_body() == expected && expected->isInWorld();
}

}  // namespace

TrailerBody::TrailerBody() = default;
TrailerBody::~TrailerBody() { release(); }

void TrailerBody::describe(engine::Binder<TrailerBody>& b) {
  b.field("preset", &TrailerBody::preset)
      .one_of(trailer_preset_reads, "the name of a trailer tuning file beside the prefabs (flatbed)")
      .field("wheel_objects", &TrailerBody::wheel_objects);
}

bool TrailerBody::hitched() const { return trailer_ && trailer_->hitched(); }
engine::ObjectRef TrailerBody::tractor() const { return hitched() ? tractor_ : engine::ObjectRef{}; }

float TrailerBody::hitch_angle_deg() const {
  return hitched() ? trailer_->hitch_angle_rad() * 180 / std::numbers::pi_v<float> : 0.0f;
}

TrailerBody::Hitch TrailerBody::hitch_to(VehicleController& controller) {
  auto* rb = game_object().get_component<engine::RigidBody>();
  engine::PhysicsWorld* physics = engine::PhysicsWorld::of(engine());
  VehicleDynamics* tractor = controller.dynamics();
  if (!is_active_and_enabled() || !physics || !tractor || !rb || !body_in_world(rb, rb->bt_body()))
    return Hitch::NotYet;
  std::string why;
  const std::optional<TrailerTuning> tuning = trailer_preset(preset, engine().scenes().scene_dir() + "/prefabs", &why);
  if (!tuning) {
    engine::log_once(engine::LogLevel::Error, "trailer-preset-" + preset,
                     "TrailerBody on " + game_object().name() + ": preset '" + preset + "': " + why +
                         "; the trailer is not hitched");
    return Hitch::Refused;
  }
  // The previous Trailer must be gone before another is built on the same body. If the constructor
  // throws, trailer_ stays null and the object has no wheels.
  release();
  try {
    const TrailerTuning fitted = fit_to_mass(*tuning, rb->mass());
    trailer_ = std::make_unique<Trailer>(physics->bt_world(), *tractor, fitted, rb->bt_body(),
                                         ground_box_centre(fitted.chassis));
  } catch (const std::invalid_argument& e) {
    engine::log_once(engine::LogLevel::Error, "trailer-hitch-" + game_object().name(),
                     "TrailerBody on " + game_object().name() + ": " + e.what());
    return Hitch::Refused;
  }
  physics_ = physics;
  tractor_ = controller.object_ref();
  // Copies the body's pose behind the tractor to the object; otherwise the next fixed_update would
  // take the difference for a teleport.
  write_pose();
  wheels_.capture(wheel_objects);
  return Hitch::Done;
}

void TrailerBody::write_pose() {
  if (trailer_) put(transform(), pose_of(*trailer_->rigid_body()));
}

bool TrailerBody::hitch_still_holds() const {
  // Must come first: hitched() also proves trailer_ is not null, which the next checks rely on.
  if (!hitched() || !is_active_and_enabled()) return false;
  if (!body_in_world(game_object().get_component<engine::RigidBody>(), trailer_->rigid_body())) return false;
  engine::GameObject* t = tractor_.get();
  if (!t || !t->active_in_hierarchy()) return false;
  auto* vc = t->get_component<VehicleController>();
  VehicleDynamics* tractor = trailer_->tractor();
  // The pointer comparison comes before tractor->rigid_body(), so dynamics the controller no
  // longer holds are not dereferenced.
  return vc && vc->dynamics() == tractor && body_in_world(t->get_component<engine::RigidBody>(), tractor->rigid_body());
}

void TrailerBody::unhitch() {
  if (trailer_) trailer_->unhitch();
  tractor_ = {};
}

// May run repeatedly, as on_disable, on_destroy and the destructor all call it; without a trailer
// it stops before asking for the engine.
void TrailerBody::release() {
  tractor_ = {};
  if (!trailer_) return;
  // Engines tear their physics down before their objects: then the Bullet
  // world is gone and must not be touched.
  if (engine::PhysicsWorld::of(engine()) != physics_) trailer_->abandon_world();
  trailer_.reset();
}

void TrailerBody::fixed_update() {
  if (!trailer_) return;
  if (!hitched()) {
    // The Trailer can report itself unhitched without unhitch() having run here, so the tractor's
    // ref is cleared to match.
    tractor_ = {};
    return;
  }
  // Checked before every step, whichever side's controller is off: a hitch to
  // a body out of the world must not reach Bullet's solver.
  if (!hitch_still_holds()) {
    unhitch();
    return;
  }
  // Put somewhere else by game code, a hitched trailer goes back behind its
  // tractor before the hitch can tug at both.
  auto* rb = game_object().get_component<engine::RigidBody>();
  // rb needs no null check, since hitch_still_holds has just found it in the world. A kinematic
  // body is left where it was put.
  if (!rb->is_kinematic() && placed_elsewhere(transform(), *rb->bt_body())) {
    trailer_->realign();
    write_pose();
  }
}

void TrailerBody::late_update() {
  // Tests trailer_ and not hitched(), so the wheel objects keep following a trailer parked on its
  // own.
  if (!trailer_) return;
  wheels_.follow(wheel_objects, trailer_->wheel_count(), [this](std::size_t i) { return trailer_->wheel_pose(i); });
}

void TrailerBody::on_disable() { release(); }
void TrailerBody::on_destroy() { release(); }

}  // namespace platform::vehicle
