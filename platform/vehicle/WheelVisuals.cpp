/*
 * Puts wheel objects at their wheels' poses while keeping the turn each was authored with.
 * capture() must come first: until then follow() moves nothing.
 */
#include "platform/vehicle/WheelVisuals.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace platform::vehicle {

void WheelVisuals::capture(const std::vector<engine::ObjectRef>& objects) {
  if (captured_) return;
  captured_ = true;
  // An empty entry still gets a turn, which keeps the indices aligned with the wheels.
  for (const engine::ObjectRef& w : objects)
    own_turn_.push_back(w.get() ? w.get()->transform().local_rotation() : engine::Quat{});
}

void WheelVisuals::follow(const std::vector<engine::ObjectRef>& objects, std::size_t wheel_count,
                          const std::function<Pose(std::size_t)>& wheel_pose) const {
  const std::size_t n = std::min({objects.size(), own_turn_.size(), wheel_count});
  for (std::size_t i = 0; i < n; ++i) {
    engine::GameObject* w = objects[i].get();
    if (!w) continue;
    const Pose p = wheel_pose(i);
    w->transform().set_position({p.px, p.py, p.pz});
    // The right-hand turn applies first, in the wheel's own frame; swapped, a tilted cylinder
    // would spin about the wrong axis.
    w->transform().set_rotation(engine::Quat(p.qw, p.qx, p.qy, p.qz) * own_turn_[i]);
  }
}

}  // namespace platform::vehicle
