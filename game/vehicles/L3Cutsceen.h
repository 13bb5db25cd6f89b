// L3Cutsceen: a loading place that turns an arrival into a short cut-scene.
//
// When an object tagged "Player" enters the volume, it is moved to `Loderpos`,
// frozen and taken out of the scene, and `Truck` is placed at `TruckPos`. A
// cut-scene camera then shows the loader model `Loder` for 7 seconds, the load
// appears on the truck, and 3 seconds later the driving controls and camera come
// back and `Truck` is driven on. The volume then switches itself off.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class L3Cutsceen : public engine::Component {
  SD_COMPONENT(L3Cutsceen)
 public:
  // Fields, in the order the scene lists them.
  engine::ObjectRef L3cam;     // the cut-scene camera
  engine::ObjectRef Loder;     // the loader model shown during the cut-scene
  engine::ObjectRef Drvcam;    // the driving camera
  engine::ObjectRef Controls;  // the on-screen driving controls
  engine::ObjectRef Truck;     // takes over after the cut-scene
  engine::ObjectRef TruckPos;  // the pose given to Truck
  engine::ObjectRef Loderpos;  // where the arriving object goes
  engine::ObjectRef Raw1;      // the load shown on the truck
  engine::ObjectRef Raw2;
  engine::ObjectRef Map;
  engine::ObjectRef MapArrow1;  // hidden at the hand-over
  engine::ObjectRef MapArrow2;  // shown at the hand-over
  engine::ObjectRef Arrow;      // hidden when the cut-scene starts
  engine::ObjectRef Arrow2;
  engine::ObjectRef Arrow3;     // hidden at the hand-over in levels 4 and 5
  engine::ObjectRef arrow4;

  static void describe(engine::Binder<L3Cutsceen>& b);

  void on_trigger_enter(engine::Collider& other) override;
  engine::Sequence LoadAnimation();
};

}  // namespace game
