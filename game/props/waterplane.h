// waterplane: a trigger volume that gives way when the truck (tag "PlayerTruck")
// drives into it: its own object is destroyed at the end of the frame and the
// first four objects of `plane` are shown in its place. It works once.
//
//   {"type": "waterplane", "plane": ["p0", "p1", "p2", "p3"]}
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class waterplane : public engine::Component {
  SD_COMPONENT(waterplane)
 public:
  std::vector<engine::ObjectRef> plane;  // at least four; entries past the fourth stay as they are

  static void describe(engine::Binder<waterplane>& b) { b.field("plane", &waterplane::plane); }
  void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace game
