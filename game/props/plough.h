// plough: a trigger volume carried in front of a vehicle. Road pieces (tag "Road")
// that it passes over are laid (their mesh renderer switched on) in levels 13,
// 18 and 19, or cleared away (deactivated) in levels 10 and 11; elsewhere it
// does nothing. Each piece is handled when it leaves the volume, on its own.
//
//   {"name": "Plough", "components": [
//     {"type": "RigidBody", "is_kinematic": true, "use_gravity": false},
//     {"type": "BoxCollider", "size": [3.4, 1.5, 1], "is_trigger": true}, {"type": "plough"}]}
//
// On a vehicle the volume sits on a kinematic body of its own, so that the
// vehicle's task component does not also hear what the plough touches.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class plough : public engine::Component {
  SD_COMPONENT(plough)
 public:
  static void describe(engine::Binder<plough>&) {}
  void on_trigger_exit(engine::Collider& other) override;

 private:
  engine::Sequence PassOver(engine::ObjectRef piece);
};

}  // namespace game
