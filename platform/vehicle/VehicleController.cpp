#include "platform/vehicle/VehicleController.h"

#include "engine/core/Engine.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/SceneManager.h"
#include "platform/vehicle/BodyPose.h"
#include "platform/vehicle/ChaseCamera.h"
#include "platform/vehicle/ClearView.h"
#include "platform/vehicle/InputModeButton.h"
#include "platform/vehicle/Recovery.h"
#include "platform/vehicle/TrailerBody.h"
#include "platform/vehicle/TuningFile.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"

namespace platform::vehicle {
namespace {

constexpr float kStandstillKmh = 0.5f;
constexpr float kMinPitch = 0.8f, kMaxPitch = 1.6f;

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

bool is_under(const engine::GameObject& o, const engine::GameObject& root) {
  for (const engine::GameObject* p = &o; p; p = p->parent_object())
    if (p == &root) return true;
  return false;
}

}  // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { release(); }

void VehicleController::describe(engine::Binder<VehicleController>& b) {
  b.field("min_volume", &VehicleController::min_volume)
      .field("max_volume", &VehicleController::max_volume)
      .field("idle_volume", &VehicleController::idle_volume)
      .field("preset", &VehicleController::preset)
      .one_of(vehicle_preset_reads, "the name of a vehicle tuning file beside the prefabs (dump_truck, wheel_loader, trailer_truck)")
      .field("wheel_objects", &VehicleController::wheel_objects)
      .field("engine_sound", &VehicleController::engine_sound)
      .field("trailer", &VehicleController::trailer);
}

float VehicleController::speed_kmh() const { return dynamics_ ? dynamics_->speed_kmh() : 0.0f; }
char VehicleController::gear() const { return dynamics_ ? dynamics_->gear() : 'N'; }
float VehicleController::rpm01() const { return dynamics_ ? dynamics_->engine_rpm() : 0.2f; }

engine::AudioSource* VehicleController::sound() const {
  if (auto* s = engine_sound.get()) return s;
  return game_object().get_component<engine::AudioSource>();
}

engine::ObjectRef VehicleController::towed_trailer() const {
  engine::GameObject* t = tended_.get();
  auto* tb = t ? t->get_component<TrailerBody>() : nullptr;
  return tb && tb->hitched() && tb->tractor() == object_ref() ? tended_ : engine::ObjectRef{};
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
  std::string why;
  const std::optional<VehicleTuning> tuning = vehicle_preset(preset, engine().scenes().scene_dir() + "/prefabs", &why);
  if (!tuning) {
    build_failed_ = true;
    engine::log_once(engine::LogLevel::Error, "vehicle-preset-" + preset,
                     "VehicleController on " + game_object().name() + ": preset '" + preset + "': " + why +
                         "; the vehicle does not drive");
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
  wheels_.capture(wheel_objects);
  // Game code may have placed the object since its body joined the world; the
  // trailer is hitched behind where the vehicle is now.
  follow_placement();
  tend_trailer();
}

void VehicleController::release() {
  if (!dynamics_) return;
  // Engines tear their physics down before their objects: then the Bullet
  // world is gone and must not be touched.
  if (engine::PhysicsWorld::of(engine()) != physics_) dynamics_->abandon_world();
  dynamics_.reset();  // a hitched trailer is let go and parks
}

// A teleport is taken up before the physics step, so the hitch never sees the
// tractor jump away from its trailer.
void VehicleController::follow_placement() {
  auto* rb = game_object().get_component<engine::RigidBody>();
  btRigidBody* body = rb ? rb->bt_body() : nullptr;
  if (!dynamics_ || !body || body != dynamics_->rigid_body() || !body->isInWorld() || rb->is_kinematic()) return;
  if (!placed_elsewhere(transform(), *body)) return;
  dynamics_->teleport(pose_of(transform()));
  if (engine::GameObject* t = towed_trailer().get()) t->get_component<TrailerBody>()->write_pose();
}

TrailerBody* VehicleController::trailer_body() {
  engine::GameObject* t = trailer.get();
  if (!t || trailer_refused_) return nullptr;
  if (auto* tb = t->get_component<TrailerBody>()) return tb;
  if (t != &game_object() && t->get_component<engine::RigidBody>()) return t->add_component<TrailerBody>();
  trailer_refused_ = true;
  engine::log_once(engine::LogLevel::Error, "vehicle-trailer-" + game_object().name(),
                   "VehicleController on " + game_object().name() + ": trailer " + t->name() +
                       (t == &game_object() ? " is the vehicle itself" : " has no RigidBody") + "; nothing is towed");
  return nullptr;
}

void VehicleController::tend_trailer() {
  // Another trailer named since: the one towed so far is let go.
  if (!(tended_ == trailer)) {
    if (engine::GameObject* old = towed_trailer().get()) old->get_component<TrailerBody>()->unhitch();
    tended_ = trailer;
    trailer_refused_ = trailer_carried_ = trailer_hidden_ = false;
  }
  TrailerBody* tb = trailer_body();
  if (!tb) return;
  if (tb->hitched()) {
    if (tb->tractor() == object_ref() && !tb->hitch_still_holds()) tb->unhitch();
    return;  // towed by us, or by another tractor
  }
  auto* rb = game_object().get_component<engine::RigidBody>();
  if (!dynamics_ || !is_active_and_enabled() || !rb || !rb->in_physics() || !rb->bt_body()->isInWorld()) return;
  engine::GameObject& t = tb->game_object();
  if (!t.active_in_hierarchy()) return;
  if (is_under(t, game_object())) {
    // Laid out inside this vehicle: beside it from now on, so that the
    // vehicle's transform does not drag the trailer's body about.
    t.set_parent(game_object().parent(), true);
    trailer_carried_ = true;
  }
  if (tb->hitch_to(*this) == TrailerBody::Hitch::Refused) trailer_refused_ = true;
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
  follow_placement();
  tend_trailer();
  if (rb->is_kinematic()) dynamics_->step_inputs({.throttle = 0, .brake = 1, .steer = 0, .handbrake = false});
  else dynamics_->step_inputs(input_);
}

void VehicleController::update() { update_sound(); }

void VehicleController::late_update() {
  if (!dynamics_) return;
  wheels_.follow(wheel_objects, dynamics_->wheel_count(), [this](std::size_t i) { return dynamics_->wheel_pose(i); });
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
  if (trailer_hidden_) {
    trailer_hidden_ = false;
    trailer.set_active(true);  // hitched again at the next step
  }
  if (started()) update_sound();
}

void VehicleController::on_disable() {
  // Out of the driver's hands: the vehicle brakes to a stop and falls silent.
  input_ = {};
  if (dynamics_) dynamics_->step_inputs({.throttle = 0, .brake = 1, .steer = 0, .handbrake = false});
  if (engine::AudioSource* s = sound(); s && s->playing()) s->stop();
  if (game_object().active_in_hierarchy()) return;  // only the controller went off
  // The vehicle left the world: the hitch goes at once, and a trailer that
  // belongs to the vehicle goes out of sight with it.
  if (engine::GameObject* t = towed_trailer().get()) t->get_component<TrailerBody>()->unhitch();
  if (trailer_carried_ && trailer.get() && trailer.get()->active_self()) {
    trailer_hidden_ = true;
    trailer.set_active(false);
  }
}

void VehicleController::on_destroy() {
  if (engine::GameObject* t = towed_trailer().get()) t->get_component<TrailerBody>()->unhitch();
  if (trailer_carried_) trailer.destroy();
  release();
}

VehicleController* driven_vehicle(engine::Engine& e) {
  VehicleController* held = nullptr;
  for (engine::GameObject* o : e.world().objects_in_order()) {
    auto* vc = o->get_component<VehicleController>();
    if (!vc || !vc->enabled() || !o->active_in_hierarchy()) continue;
    // A vehicle the level holds still (kinematic) while another takes over is
    // not the one the player drives; it stays the driven one only while no
    // other vehicle can be.
    auto* rb = o->get_component<engine::RigidBody>();
    if (!rb || !rb->is_kinematic()) return vc;
    if (!held) held = vc;
  }
  return held;
}

void register_vehicle_types(engine::TypeRegistry& registry) {
  registry.add<VehicleController>();
  registry.add<TrailerBody>();
  registry.add<ChaseCamera>();
  registry.add<Recovery>();
  registry.add<InputModeButton>();
  registry.add<ClearView>();
}

}  // namespace platform::vehicle
