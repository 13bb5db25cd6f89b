// An unpowered trailer riding on a tractor's hitch.
//
// The trailer is its own chassis on raycast wheels, joined at the tractor's
// hitch point by a cone-twist constraint: it swings freely about the vertical
// up to the jack-knife stop, and pitches and rolls only a little against the
// tractor. Its brakes follow the tractor's, and it parks when the tractor does.
//
// Destroy the trailer before its world. If the tractor goes first the trailer
// is unhitched and simply parks where it stands; unhitch() does the same on
// demand. Someone else putting a hitched trailer somewhere new (a game engine's
// teleport) puts it back behind its tractor.
#pragma once
#include <cstddef>
#include <memory>

#include "platform/vehicle/dynamics/Pose.h"
#include "platform/vehicle/dynamics/TrailerTuning.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class btConeTwistConstraint;

namespace platform::vehicle {

class VehicleDynamics;
class WheeledBody;

class Trailer {
 public:
  // Hitches a new trailer to `tractor`, straight behind it. Throws
  // std::invalid_argument when the tractor has no hitch or already tows one.
  Trailer(btDiscreteDynamicsWorld* world, VehicleDynamics& tractor, const TrailerTuning& tuning);
  // The same on `chassis`, a body the caller owns and keeps in `world`, with
  // the tuning's box centred on `box_centre` in its frame (as for
  // VehicleDynamics on a caller's body). The trailer is moved behind the tractor.
  Trailer(btDiscreteDynamicsWorld* world, VehicleDynamics& tractor, const TrailerTuning& tuning,
          btRigidBody* chassis, Vec3 box_centre);
  ~Trailer();
  Trailer(const Trailer&) = delete;
  Trailer& operator=(const Trailer&) = delete;

  bool hitched() const { return tractor_ != nullptr; }
  VehicleDynamics* tractor() const { return tractor_; }  // null once unhitched
  // Lets go of the tractor: the hitch leaves the world, the trailer parks.
  void unhitch() { detach(); }
  // For an engine whose physics world was torn down first: the trailer
  // forgets the world, its hitch and its tractor without touching any of them.
  void abandon_world();
  // Tractor heading relative to the trailer's, radians; positive when the
  // tractor has turned right of the trailer, 0 when running straight.
  float hitch_angle_rad() const;
  // Distance between the tractor's hitch and the king pin; near 0 while hitched.
  float hitch_gap() const;

  Pose chassis_pose() const;
  std::size_t wheel_count() const;
  Pose wheel_pose(std::size_t index) const;
  float speed_kmh() const;

  // Puts the trailer at rest straight behind the tractor as it stands now.
  void realign();

  btRigidBody* rigid_body() const;
  btConeTwistConstraint* hitch_constraint() const { return hitch_.get(); }
  const TrailerTuning& tuning() const { return tuning_; }

 private:
  friend class VehicleDynamics;
  void control(float dt);
  void detach();
  void hitch_up(btDiscreteDynamicsWorld* world);
  void check(btDiscreteDynamicsWorld* world, const VehicleDynamics& tractor) const;
  Pose pose_behind_tractor() const;

  TrailerTuning tuning_;
  VehicleDynamics* tractor_;
  std::unique_ptr<WheeledBody> wheels_;
  std::unique_ptr<btConeTwistConstraint> hitch_;
};

}  // namespace platform::vehicle
