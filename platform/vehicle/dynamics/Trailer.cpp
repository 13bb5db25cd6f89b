/*
 * Joins an unpowered wheeled chassis to a tractor and keeps the pair in step. Both constructors
 * run check() before touching the world, place the trailer so that king pin and hitch coincide,
 * then finish in hitch_up(). From then on control(), registered as the wheels' controller, copies
 * the tractor's brake level and parked state. tractor_ and the tractor's trailer_ point at each
 * other and are cleared together, so a null tractor_ means unhitched throughout.
 */
#include "platform/vehicle/dynamics/Trailer.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "platform/vehicle/dynamics/BulletMath.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"
#include "platform/vehicle/dynamics/WheeledBody.h"

namespace platform::vehicle {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180;
constexpr float kStillKmh = 0.5f;

}  // namespace

// The hitch test must come before pose_behind_tractor(), which dereferences the optional hitch
// unchecked.
void Trailer::check(btDiscreteDynamicsWorld* world, const VehicleDynamics& tractor) const {
  const std::string owner = "trailer '" + tuning_.name + "'";
  validate(tuning_);
  if (!tractor.tuning().hitch) throw std::invalid_argument(owner + ": " + tractor.tuning().name + " has no hitch");
  if (tractor.trailer_) throw std::invalid_argument(owner + ": " + tractor.tuning().name + " already tows a trailer");
  if (!world) throw std::invalid_argument(owner + ": needs a physics world");
}

Trailer::Trailer(btDiscreteDynamicsWorld* world, VehicleDynamics& tractor, const TrailerTuning& tuning)
    : tuning_(tuning), tractor_(&tractor) {
  check(world, tractor);
  // wheels_ is still null while its own start pose is worked out, so pose_behind_tractor() takes
  // the king pin straight from the tuning.
  wheels_ = std::make_unique<WheeledBody>(world, tuning_.chassis, pose_behind_tractor(), "trailer '" + tuning_.name + "'");
  hitch_up(world);
}

Trailer::Trailer(btDiscreteDynamicsWorld* world, VehicleDynamics& tractor, const TrailerTuning& tuning,
                 btRigidBody* chassis, Vec3 box_centre)
    : tuning_(tuning), tractor_(&tractor) {
  check(world, tractor);
  wheels_ = std::make_unique<WheeledBody>(world, chassis, tuning_.chassis, box_centre, "trailer '" + tuning_.name + "'");
  wheels_->teleport(pose_behind_tractor());
  hitch_up(world);
}

void Trailer::hitch_up(btDiscreteDynamicsWorld* world) {
  VehicleDynamics& tractor = *tractor_;
  wheels_->set_controller([this](float dt) { control(dt); });
  // While hitched, the requested pose is dropped and the trailer returns behind its tractor.
  wheels_->set_placed_handler([this](const Pose& placed) {
    if (tractor_) realign();
    else wheels_->teleport(placed);
  });
  wheels_->ignore_in_wheel_rays(tractor.rigid_body());
  tractor.wheels_->ignore_in_wheel_rays(wheels_->body());

  // Constraint frames sit on the hitch with their X (twist) axis turned to the
  // vehicle's up axis: twist is the swing of the trailer, the two cone spans
  // are roll (about Z) and pitch (about the frame's Y, the vehicle's -X).
  const btQuaternion twist_up(btVector3(0, 0, 1), std::numbers::pi_v<float> / 2);
  const btTransform frame_a(twist_up, tractor.wheels_->in_body(*tractor.tuning().hitch));
  const btTransform frame_b(twist_up, wheels_->in_body(tuning_.king_pin));
  hitch_ = std::make_unique<btConeTwistConstraint>(*tractor.rigid_body(), *wheels_->body(), frame_a, frame_b);
  // Order is roll, pitch, yaw, in radians: the default 4, 12 and 80 degrees become about 0.07,
  // 0.21 and 1.40.
  hitch_->setLimit(tuning_.max_hitch_roll_deg * kDegToRad, tuning_.max_hitch_pitch_deg * kDegToRad,
                   tuning_.max_hitch_yaw_deg * kDegToRad, 0.9f, 0.3f, 1.0f);
  // True turns off collisions between the two linked bodies, which may overlap around the hitch.
  world->addConstraint(hitch_.get(), true);
  tractor.trailer_ = this;
}

Trailer::~Trailer() {
  detach();
}

// Does nothing once unhitched, so the destructor may follow unhitch() or the tractor's own
// destructor. The constraint must leave the world before it is freed, as the world keeps only a
// raw pointer to it.
void Trailer::detach() {
  if (!tractor_) return;
  wheels_->world()->removeConstraint(hitch_.get());
  hitch_.reset();
  wheels_->stop_ignoring_in_wheel_rays(tractor_->rigid_body());
  tractor_->wheels_->stop_ignoring_in_wheel_rays(wheels_->body());
  tractor_->trailer_ = nullptr;
  tractor_ = nullptr;
}

// Clearing both pointers first keeps either destructor from later calling removeConstraint() on
// the dead world.
void Trailer::abandon_world() {
  if (tractor_) tractor_->trailer_ = nullptr;
  tractor_ = nullptr;
  hitch_.reset();  // it went with the world; the bodies are not touched
  wheels_->abandon_world();
}

// Steps from the tractor to its hitch, then back by the king pin. With the hitch at z = -2 and the
// pin at z = 4, the trailer's origin lands 6 m behind the tractor's, with the same rotation.
Pose Trailer::pose_behind_tractor() const {
  const btTransform tractor = to_bt(tractor_->chassis_pose());
  const btTransform hitch(btQuaternion::getIdentity(), tractor_->wheels_->in_frame(*tractor_->tuning().hitch));
  const btTransform pin(btQuaternion::getIdentity(), wheels_ ? wheels_->in_frame(tuning_.king_pin) : to_bt(tuning_.king_pin));
  return to_pose(tractor * hitch * pin.inverse());
}

void Trailer::realign() {
  if (tractor_) wheels_->teleport(pose_behind_tractor());
}

// The transposed basis brings the tractor's forward axis into the trailer's frame; 30 degrees to
// the right gives x = 0.5, z = 0.87, so about +0.52 rad.
float Trailer::hitch_angle_rad() const {
  if (!tractor_) return 0;
  const btTransform trailer = wheels_->frame();
  const btVector3 forward = to_bt(tractor_->chassis_pose()).getBasis().getColumn(2);
  const btVector3 local = trailer.getBasis().transpose() * forward;
  return std::atan2(local.x(), local.z());
}

float Trailer::hitch_gap() const {
  if (!tractor_) return 0;
  const btVector3 hitch = to_bt(tractor_->chassis_pose())(tractor_->wheels_->in_frame(*tractor_->tuning().hitch));
  const btVector3 pin = wheels_->frame()(wheels_->in_frame(tuning_.king_pin));
  return (hitch - pin).length();
}

Pose Trailer::chassis_pose() const { return wheels_->pose(); }
std::size_t Trailer::wheel_count() const { return wheels_->wheel_count(); }
Pose Trailer::wheel_pose(std::size_t index) const { return wheels_->wheel_pose(index); }
float Trailer::speed_kmh() const { return wheels_->forward_speed() * 3.6f; }
btRigidBody* Trailer::rigid_body() const { return wheels_->body(); }

// Trailer brakes are worked by the tractor, so a braking rig stays straight;
// a trailer left on its own parks.
void Trailer::control(float dt) {
  const ChassisTuning& c = tuning_.chassis;
  const float n = static_cast<float>(c.wheels.size());
  const float level = tractor_ ? tractor_->brake_level() : 1.0f;
  const bool hold = tractor_ ? tractor_->parked() : std::abs(speed_kmh()) < kStillKmh;
  wheels_->set_hold(hold);
  const float rolling = c.rolling_resistance * c.mass * wheels_->gravity() / n;
  // Rolling resistance is a floor, not an addition: level 0.5 of 60000 N over 6 wheels gives 5000
  // N each unless rolling is greater.
  const float brake = std::max(level * c.max_brake_force / n, rolling);
  for (std::size_t i = 0; i < c.wheels.size(); ++i) {
    wheels_->set_drive_force(i, 0);
    wheels_->set_brake_force(i, brake, dt);
  }
}

}  // namespace platform::vehicle
