// Recovery: puts the driven vehicle back on its wheels after it turned over.
//
// The player asks for it with a control bound to PutBackOnWheels (a button and
// its key). Only a vehicle that lies tilted by more than `tilt_degrees` is
// righted, so the control cannot be used to jump an upright vehicle about: it
// keeps its place and heading, is lifted onto the ground below it and comes to
// rest there; the level goes on. `button`, when set, is shown only while the
// driven vehicle is tipped over, hidden otherwise.
//
//   {"type": "Recovery", "button": "/Canvas/Hud/Recover"}
//   "on_click": [{"target": "recovery", "call": "Recovery.PutBackOnWheels"}]
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace platform::vehicle {

class VehicleController;

class Recovery : public engine::Component {
  SD_COMPONENT(Recovery)
 public:
  engine::ObjectRef button;
  float tilt_degrees = 50;  // between the vehicle's up axis and the world's

  // True when the driven vehicle was tipped over and has been put back upright.
  bool put_back();
  void PutBackOnWheels() { put_back(); }  // the scene's controls call this
  bool tipped_over(const VehicleController& vehicle) const;

  static void describe(engine::Binder<Recovery>& b);
  void update() override;
};

}  // namespace platform::vehicle
