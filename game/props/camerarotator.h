// camerarotator: turns its object about its own up (Y) axis at `speed` degrees
// per second of game time; a positive speed turns it clockwise seen from above
// (its yaw reading grows). It stands still while paused and when `speed` is 0.
//
//   {"type": "camerarotator", "speed": 20}
#pragma once
#include "engine/core/Component.h"
#include "engine/scene/Binding.h"

namespace game {

class camerarotator : public engine::Component {
  SD_COMPONENT(camerarotator)
 public:
  float speed = 0;  // degrees per second

  static void describe(engine::Binder<camerarotator>& b) { b.field("speed", &camerarotator::speed); }
  void update() override;
};

}  // namespace game
