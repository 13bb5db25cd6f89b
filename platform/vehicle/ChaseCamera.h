// ChaseCamera: puts the driving camera behind and above the vehicle being
// driven (the first active object whose VehicleController is on, picked anew
// every frame, so a hand-over to another vehicle is followed at once).
//
// In late_update it eases towards a point `distance` metres behind the
// vehicle (`towing_distance` while it tows a trailer, to see over the load)
// and `height` metres above its origin, looking at a point `look_height`
// above it. The easing runs on scaled time and is frame-rate
// independent: while the game is paused the camera stays put. A ray from the
// vehicle to the camera's point keeps it out of walls and piles: it is pulled in
// to `clearance` metres before the first thing hit (the vehicle and the trailer
// it tows are not in the way). With no vehicle driven the camera stays where it is.
//
//   {"type": "ChaseCamera", "distance": 12, "height": 5}
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Binding.h"

namespace platform::vehicle {

class ChaseCamera : public engine::Component {
  SD_COMPONENT(ChaseCamera)
 public:
  float distance = 12;     // behind the vehicle, metres
  float towing_distance = 20;  // behind a vehicle towing a trailer
  float height = 5;        // above its origin
  float look_height = 1.5f;
  float follow_rate = 4;   // 1/s: share of the gap closed per second, roughly
  float clearance = 0.5f;  // kept from whatever is between vehicle and camera

  static void describe(engine::Binder<ChaseCamera>& b);
  void late_update() override;

  // Where the camera wants to be for a vehicle at `position` facing `forward`
  // (towing a trailer or not), before easing and the clearance check.
  engine::Vec3 desired_position(engine::Vec3 position, engine::Vec3 forward, bool towing = false) const;

 private:
  engine::ObjectRef followed_;
};

}  // namespace platform::vehicle
