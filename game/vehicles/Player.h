// Player: the dump truck's task component.
//
// It answers the trigger volumes the level designer placed along each truck
// level's route, recognised by their tags: markers change, the truck is braked
// (its linear drag) or snapped into a pose, the scene is handed to the wheel
// loader and back through the level controller, and the level is passed, paid
// (1000 cash per finish) and completed, or failed. At scene start it gives the
// loading areas of the gravel and cement levels their ground texture.
//
// The dump body is polled every frame, also while paused: the scene's raise and
// lower controls only set the two requests (TruckUpFunction, TruckDownFunction).
// The later truck levels play scripted moments as timed sequences (cameras,
// machine animations, loads shown on the truck) that end levels 12 and 13
// through copletelevl13. Checkpoint handling lives in Player.cpp, the dump body
// and the sequences in PlayerSequences.cpp.
//
// Every reference is scene content; one left empty makes its step do nothing.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"

namespace game {

class GamePlay;
class Lifter;

class Player : public engine::Component {
  SD_COMPONENT(Player)
 public:
  using ObjectList = std::vector<engine::ObjectRef>;

  // Fields, in the order the scene lists them.
  engine::CRef<GamePlay> game;          // the level controller
  engine::CRef<Lifter> WheelLoader;     // its RawMaterial, RawMaterial1, Ground and DArrow1
  std::string Ground3;                  // ground texture of level 7
  std::string Cement;                   // ground texture of levels 4 and 9
  std::string Gravel;                   // ground texture of levels 2 and 5
  engine::CRef<engine::Animator> TruckAni;    // the dump body: "TA" raises it
  engine::CRef<engine::Animator> rawmat;      // load animation of level 13
  engine::CRef<engine::Animator> forklifter;  // forklift animation of level 16
  ObjectList rawmaterial;               // loads shown on the truck: 0 level 13, 1..3 level 14
  ObjectList truckpos;                  // per level: the pose of tag "l14"
  ObjectList cement;                    // 0 before, 1 after the forklift loaded it
  ObjectList Arrows;                    // 0 before, 1 after the plough pick-up
  std::vector<engine::CRef<engine::Animator>> sand;  // started by "l161" to "l164"
  engine::ObjectRef stonicPlan;         // shown at "Down" in level 11
  engine::ObjectRef Dump;               // its animator's "front" is set at "Down" in level 13
  engine::ObjectRef DumpDust;           // shown at "Down" in level 13
  engine::ObjectRef RawMaterial;        // the load in the truck's bed

  static void describe(engine::Binder<Player>& b);

  // Scene start: the ground texture of the level (Player.cpp).
  void start() override;
  // The checkpoints (Player.cpp).
  void on_trigger_enter(engine::Collider& other) override;

  // Dump body (PlayerSequences.cpp): the scene's controls set the requests while held.
  void TruckUpFunction(bool stage) { TruckUp = stage; }
  void TruckDownFunction(bool stage) { TruckDown = stage; }
  void update() override;
  bool raise_requested() const { return TruckUp; }
  bool lower_requested() const { return TruckDown; }

  // Ends levels 12 and 13, by a delayed call by name.
  void copletelevl13();

  // Timed sequences (PlayerSequences.cpp).
  engine::Sequence Delay();
  engine::Sequence SandDealy();
  engine::Sequence CompleteDelay();
  engine::Sequence DragDelay();
  engine::Sequence ButtonDelay();
  engine::Sequence level13();
  engine::Sequence level14();
  engine::Sequence level15();
  engine::Sequence level152();
  engine::Sequence level153();
  engine::Sequence level17();
  engine::Sequence truckanim();
  engine::Sequence Level7();

  // The object of the last "sand" volume entered.
  engine::ObjectRef last_sand_volume() const { return temp; }

 private:
  bool TruckUp = false;    // raise request
  bool TruckDown = false;  // lower request
  engine::ObjectRef temp;  // read by SandDealy

  // The three loading stops of level 14: load `index` is shown; the last one also clears the sand.
  engine::Sequence loading_stop(size_t index, bool last);
  // Linear drag of this truck's body.
  void drag(float value);
};

}  // namespace game
