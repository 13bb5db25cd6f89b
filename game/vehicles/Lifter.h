// Lifter: the wheel loader's task component, on the loader's root object (beside
// its vehicle controller and rigid body).
//
// Arm: four hold-down controls (StandUpFunction ... GraberDownFunction, `stage`
// true while held) set flags; every frame update() turns the boom (`Stand`) and
// the bucket (`Graber`, with its linkage `GraberStand1` and `GraberJoint`) within
// pitch windows. The steps are degrees per frame that only ever grow, so the arm
// accelerates the longer it moves and moves faster at a higher frame rate.
//
// Task: trigger volumes tagged "Pickables" and "Dropables" make the bucket scoop
// (curled up to at most 40 degrees above the horizon) and tip out a load; the second
// delivery finishes the loading; "Finish1" ends the level through the level
// controller. "pick1", "pick2" and "drop1" play the same steps together with the
// level controller's `excavator2` while a high drag holds the loader back, and
// "_Trigger4" leads to the level controller's second overlay panel.
//
// L is LevelSelection::LevelNo; per-level lists are indexed by it. An empty
// reference or a missing list entry makes its step do nothing.
#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class GamePlay;

class Lifter : public engine::Component {
  SD_COMPONENT(Lifter)
 public:
  using ObjectList = std::vector<engine::ObjectRef>;

  // Arm parts. Pitch readings are world readings, so each includes its parents'.
  engine::ObjectRef Stand;               // the boom
  engine::ObjectRef Graber;              // the bucket
  engine::ObjectRef GraberStand1;        // linkage piece, turned with the bucket at its own step
  engine::ObjectRef GraberJoint;         // linkage joint, slid between the two targets
  engine::ObjectRef GraberjointTarget;   // where the joint goes while the bucket tips down
  engine::ObjectRef GraberjointTarget1;  // where the joint goes while the bucket curls up

 private:
  // Motion state: steps in degrees per frame (speed1: joint travel in units per second).
  float speed = 0;   // shared by the boom and the bucket
  float speed1 = 0;
  float speed2 = 0;
  bool standUp = false;
  bool standDown = false;
  bool GraberUp = false;
  bool GraberDown = false;

 public:
  // Task objects.
  engine::ObjectRef Ground;                           // the load in the bucket
  engine::CRef<engine::Animator> GSoil;               // animates the load in the bucket ("INC1")
  std::vector<engine::CRef<engine::Animator>> Soil;   // per level: the pile ("Dec")
  engine::ObjectRef RawMaterial;                      // the first delivered load
  engine::ObjectRef RawMaterial1;                     // the second delivered load
  engine::ObjectRef RawM1;                            // level 9's extra first load
  engine::ObjectRef RawM2;                            // level 9's extra second load
  engine::ObjectRef C1;                               // hidden at the final drop
  engine::ObjectRef C2;                               // shown 3 s after the final drop
  engine::ObjectRef C3;                               // level 9: shown 3 s after it, hidden on "_Trigger4"
  engine::ObjectRef Truck;                            // hidden 3 s after "_Trigger4"
  engine::ObjectRef DArrow1;                          // guide arrows shared by the loader levels
  engine::ObjectRef DArrow2;
  engine::ObjectRef pick2;                            // shown at the end of the scripted drop
  ObjectList SArrow;                                  // per level: guide arrows
  ObjectList Arrow1;
  ObjectList Arrow2;
  ObjectList Dust;                                    // per level: dust effects, only ever shown
  ObjectList Dust1;
  ObjectList Dust2;
  ObjectList Dust3;
  ObjectList Dust4;
  ObjectList Dust5;

 private:
  int count = 0;            // which delivery the next drop is: 0 after a pick zone, 1 or 2
  bool isPickable = false;  // inside a pick zone
  bool isDropable = false;  // inside a drop zone
  bool dropped = false;     // a drop has happened; never cleared

 public:
  engine::CRef<GamePlay> game;        // the level controller
  engine::ObjectRef LoadingAnimation;  // read by the level controller's cut-scene
  engine::ObjectRef L1sceenCam;
  engine::ObjectRef Controls;

  static void describe(engine::Binder<Lifter>& b);

  // The four hold-down arm controls: true on press, false on release.
  void StandUpFunction(bool stage) { standUp = stage; }
  void StandDownFunction(bool stage) { standDown = stage; }
  void GraberUpFunction(bool stage) { GraberUp = stage; }
  void GraberDownFunction(bool stage) { GraberDown = stage; }
  // Hides the level controller's BlackPanel1[0], whatever the level.
  void panelfalse();

  void start() override;
  void update() override;
  void on_trigger_enter(engine::Collider& other) override;
  void on_trigger_exit(engine::Collider& other) override;

  engine::Sequence CompleteDelay();
  engine::Sequence PanelDelay();
  engine::Sequence GroundDelay();
  engine::Sequence CubeDelay();
  engine::Sequence CubeDelay1();
  engine::Sequence level1anim();
  engine::Sequence level1anim2();
  engine::Sequence level1drop();

  // What the player has to do next, for the HUD's task hint.
  enum class NextStep { Pick, Drop, Finish };
  NextStep next_step() const;

 private:
  void pick_check();
  void drop_check();
  void first_pick_effects();
  void repeat_pick_effects();
  // `scripted`: the excavator's drop, which neither counts as a drop nor shows RawM1.
  void drop_effects(bool scripted);
  void final_drop_effects();
  void set_drag(float drag);

  // For the HUD only: a load is in the bucket / both loads are delivered.
  bool carrying_ = false;
  bool delivered_ = false;
};

}  // namespace game
