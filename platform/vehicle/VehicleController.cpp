#include "platform/vehicle/VehicleController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"

namespace platform::vehicle {
namespace {

constexpr float kStandstillKmh = 0.5f;
constexpr float kMinPitch = 0.8f, kMaxPitch = 1.6f;

std::optional<VehicleTuning> preset_tuning(const std::string& name) {
  if (name == "dump_truck") return dump_truck();
  if (name == "wheel_loader") return wheel_loader();
  if (name == "trailer_truck") return trailer_truck();
  return std::nullopt;
}

// The preset as tuned, carried by a body of another mass: forces scale along,
// so the vehicle pulls and brakes as its preset does.
VehicleTuning fit_to_mass(VehicleTuning t, float mass) {
  const float k = mass / t.chassis.mass;
  t.chassis.mass = mass;
  t.chassis.max_brake_force *= k;
  t.max_engine_force *= k;
  t.engine_power_kw *= k;
  return t;
}

engine::Quat to_quat(const Pose& p) { return engine::Quat(p.qw, p.qx, p.qy, p.qz); }

}  // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { release(); }

void VehicleController::describe(engine::Binder<VehicleController>& b) {
  b.field("min_volume", &VehicleController::min_volume)
      .field("max_volume", &VehicleController::max_volume)
      .field("idle_volume", &VehicleController::idle_volume)
      .field("preset", &VehicleController::preset)
      .field("wheel_objects", &VehicleController::wheel_objects)
      .field("engine_sound", &VehicleController::engine_sound);
}

float VehicleController::speed_kmh() const { return dynamics_ ? dynamics_->speed_kmh() : 0.0f; }
char VehicleController::gear() const { return dynamics_ ? dynamics_->gear() : 'N'; }
float VehicleController::rpm01() const { return dynamics_ ? dynamics_->engine_rpm() : 0.2f; }

engine::AudioSource* VehicleController::sound() const {
  if (auto* s = engine_sound.get()) return s;
  return game_object().get_component<engine::AudioSource>();
}

void VehicleController::start() {
  if (!engine_sound.get() && !game_object().get_component<engine::AudioSource>()) {
    auto* s = game_object().add_component<engine::AudioSource>();
    s->clip = "engine_hum";
    s->loop = true;
  }
  build();
  update_sound();
}

void VehicleController::build() {
  if (dynamics_ || build_failed_) return;
  auto* rb = game_object().get_component<engine::RigidBody>();
  engine::PhysicsWorld* physics = engine::PhysicsWorld::of(engine());
  if (!rb || !physics || !rb->bt_body()) return;  // tried again at the next step
  const std::optional<VehicleTuning> tuning = preset_tuning(preset);
  if (!tuning) {
    build_failed_ = true;
    engine::log_once(engine::LogLevel::Error, "vehicle-preset-" + preset,
                     "VehicleController on " + game_object().name() + ": unknown preset '" + preset +
                         "' (expected dump_truck, wheel_loader or trailer_truck); the vehicle does not drive");
    return;
  }
  try {
    const VehicleTuning fitted = fit_to_mass(*tuning, rb->mass());
    dynamics_ = std::make_unique<VehicleDynamics>(physics->bt_world(), rb->bt_body(), fitted,
                                                  ground_box_centre(fitted.chassis));
  } catch (const std::exception& e) {
    build_failed_ = true;
    engine::log_once(engine::LogLevel::Error, "vehicle-build-" + game_object().name(),
                     "VehicleController on " + game_object().name() + ": " + e.what());
    return;
  }
  physics_ = physics;
  wheel_mesh_rotation_.clear();
  for (const engine::ObjectRef& w : wheel_objects)
    wheel_mesh_rotation_.push_back(w.get() ? w.get()->transform().local_rotation() : engine::Quat{});
}

void VehicleController::release() {
  if (!dynamics_) return;
  // Engines tear their physics down before their objects: then the Bullet
  // world is gone and must not be touched.
  if (engine::PhysicsWorld::of(engine()) != physics_) dynamics_->abandon_world();
  dynamics_.reset();
}

void VehicleController::fixed_update() {
  build();
  if (!dynamics_) return;
  auto* rb = game_object().get_component<engine::RigidBody>();
  btRigidBody* body = rb ? rb->bt_body() : nullptr;
  if (!body || body != dynamics_->rigid_body()) return;
  // The engine hands a body back from kinematic as ACTIVE; a parked vehicle
  // must not fall asleep under the driver's foot.
  if (!body->isStaticOrKinematicObject() && body->getActivationState() != DISABLE_DEACTIVATION)
    body->forceActivationState(DISABLE_DEACTIVATION);
  if (rb->is_kinematic()) dynamics_->step_inputs({.throttle = 0, .brake = 1, .steer = 0, .handbrake = false});
  else dynamics_->step_inputs(input_);
}

void VehicleController::update() {
  sync_wheel_objects();
  update_sound();
}

void VehicleController::sync_wheel_objects() {
  if (!dynamics_) return;
  const std::size_t n = std::min({wheel_objects.size(), wheel_mesh_rotation_.size(), dynamics_->wheel_count()});
  for (std::size_t i = 0; i < n; ++i) {
    engine::GameObject* w = wheel_objects[i].get();
    if (!w) continue;
    const Pose p = dynamics_->wheel_pose(i);
    w->transform().set_position({p.px, p.py, p.pz});
    w->transform().set_rotation(to_quat(p) * wheel_mesh_rotation_[i]);
  }
}

void VehicleController::update_sound() {
  engine::AudioSource* s = sound();
  if (!s) return;
  if (!is_active_and_enabled()) {
    if (s->playing()) s->stop();
    return;
  }
  const float rpm = std::clamp(rpm01(), 0.0f, 1.0f);
  const bool standstill = !dynamics_ || dynamics_->parked() || std::abs(speed_kmh()) < kStandstillKmh;
  s->volume = standstill ? idle_volume : min_volume + (max_volume - min_volume) * rpm;
  s->pitch = kMinPitch + (kMaxPitch - kMinPitch) * rpm;
  if (!s->playing()) s->play();
}

void VehicleController::on_enable() {
  if (started()) update_sound();
}

void VehicleController::on_disable() {
  // Out of the driver's hands: the vehicle brakes to a stop and falls silent.
  input_ = {};
  if (dynamics_) dynamics_->step_inputs({.throttle = 0, .brake = 1, .steer = 0, .handbrake = false});
  if (engine::AudioSource* s = sound(); s && s->playing()) s->stop();
}

void VehicleController::on_destroy() { release(); }

void register_vehicle_types(engine::TypeRegistry& registry) {
  registry.add<VehicleController>();
  registry.add<ChaseCamera>();
}

}  // namespace platform::vehicle
