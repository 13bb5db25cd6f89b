// L3ParkingPos: snaps an arriving object tagged "Player" to the exact parking
// pose `Pos` (world position and rotation), then switches its own volume off,
// so it acts once.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class L3ParkingPos : public engine::Component {
  SD_COMPONENT(L3ParkingPos)
 public:
  engine::ObjectRef Pos;  // the parking pose

  static void describe(engine::Binder<L3ParkingPos>& b) { b.field("Pos", &L3ParkingPos::Pos); }

  void on_trigger_enter(engine::Collider& other) override;
};

}  // namespace game
