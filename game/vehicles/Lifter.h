// Lifter: the wheel loader's task component (boom and bucket, pick and drop).
//
// For now it carries the objects that the level controller reaches through its
// field `ins` during the loader's cut-scene hand-over; the arm control and the
// pick-and-drop task build on these fields.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class GamePlay;

class Lifter : public engine::Component {
  SD_COMPONENT(Lifter)
 public:
  engine::ObjectRef DArrow1;                // guide arrow shared by the loader levels
  std::vector<engine::ObjectRef> SArrow;    // per level
  std::vector<engine::ObjectRef> Arrow2;    // per level
  engine::CRef<GamePlay> game;              // the level controller
  engine::ObjectRef LoadingAnimation;       // shown while the load goes into the truck
  engine::ObjectRef L1sceenCam;             // the cut-scene camera
  engine::ObjectRef Controls;               // the loader's on-screen control group
  engine::ObjectRef Ground;                 // the load shown in the bucket
  engine::ObjectRef RawMaterial;            // the first delivered load
  engine::ObjectRef RawMaterial1;           // the second delivered load

  static void describe(engine::Binder<Lifter>& b);
};

}  // namespace game
