// WheelVisuals: the drawn wheels of a vehicle or trailer following the wheel
// poses of its dynamics. Internal to the vehicle package.
//
// Each wheel object keeps its own turn as authored (a cylinder laid on its side,
// say) on top of the wheel's pose; objects are matched to wheels by index, in
// the tuning's wheel order, and an empty entry leaves that wheel undrawn.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "platform/vehicle/dynamics/Pose.h"

namespace platform::vehicle {

class WheelVisuals {
 public:
  // The first call takes the objects' local rotations as their own turn; later
  // calls keep those (by then follow() has turned the objects).
  void capture(const std::vector<engine::ObjectRef>& objects);
  // Puts object i at wheel_pose(i) in world space, for i below both counts.
  void follow(const std::vector<engine::ObjectRef>& objects, std::size_t wheel_count,
              const std::function<Pose(std::size_t)>& wheel_pose) const;

 private:
  std::vector<engine::Quat> own_turn_;
  bool captured_ = false;
};

}  // namespace platform::vehicle
