// GamePlay: the level controller of the gameplay scene.
//
// One instance per gameplay scene. It holds a reference to every object any of
// the 20 levels needs; per-level lists are indexed by LevelSelection::LevelNo.
// Its start() sets up level LevelNo (GamePlay.cpp); the result, pause and
// navigation operations, the checkpoint hand-over sequences and the level
// screen's controls each live in a file of their own beside this one.
//
// The task components (truck, loader, trailer) reach it through their field
// `game` and call Complete, Fail, WaitCallFunction and WaitCallingFunction; every
// other operation is bound in the scene to a control or an animation event.
//
// A list entry or reference the scene leaves empty reads as an empty handle:
// the step that needs it does nothing (a fault of the scene, never a crash).
#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"
#include "engine/scene/Binding.h"
#include "engine/ui/Ui.h"
#include "game/frontend/LevelSelection.h"
#include "game/vehicles/Lifter.h"
#include "game/vehicles/Player.h"

namespace game {

class GamePlay : public engine::Component {
  SD_COMPONENT(GamePlay)
 public:
  using ObjectList = std::vector<engine::ObjectRef>;

  // Fields, in the order the scene lists them.
  ObjectList Panel;            // 0 fail, 1 pause, 2 complete
  ObjectList Levels;           // per level: root of the level's set-up
  ObjectList StartPosition;    // per level: start of player[L]; 20: level 16's second vehicle
  ObjectList StartPosition1;   // per level: start of the wheel loader
  ObjectList ShowParking;      // per level: target markers
  ObjectList CompleteParking;  // per level: finish markers
  ObjectList Parking;          // per level: markers hidden once reached
  ObjectList BlackPanel;       // per level: first mid-level overlay
  ObjectList BlackPanel1;      // per level: second mid-level overlay
  ObjectList SArrow;           // per level: guide arrows
  ObjectList Arrow;
  ObjectList Arrow3;
  ObjectList RawMaterial1;     // per level: raw-material loads
  ObjectList MapArrow1;        // per level: minimap marker of the first target
  ObjectList MapArrow2;        // per level: minimap marker of the second target
  ObjectList player;           // per level: the vehicle played; 20, 21: the belts
  ObjectList excavator;
  ObjectList cam;              // cut-scene cameras 0..3
  ObjectList instructionpanels;  // per level
  engine::ObjectRef Loading;   // loading screen shown before a scene load
  engine::ObjectRef Player;    // the dump truck
  engine::ObjectRef Loader;    // the wheel loader
  engine::ObjectRef Trailer;   // the truck with trailer
  engine::ObjectRef Cube;
  engine::ObjectRef Cube1;
  engine::ObjectRef Waterfall;
  engine::ObjectRef Button1;
  engine::ObjectRef Button2;
  engine::ObjectRef LoaderBtn;
  engine::ObjectRef Raw1;
  engine::ObjectRef Raw2;
  engine::ObjectRef Raw3;
  engine::ObjectRef Raw4;
  engine::ObjectRef Map1;      // default minimap view
  engine::ObjectRef Map2;      // minimap view of level 1
  engine::ObjectRef Map3;      // minimap view of level 8
  engine::ObjectRef MINIMAP;
  engine::ObjectRef Railway;
  engine::ObjectRef EngineStart;
  engine::ObjectRef TFPlane;
  engine::ObjectRef Rocks;
  engine::ObjectRef Rocks1;
  engine::ObjectRef Bricks;
  engine::ObjectRef Bricks1;
  engine::ObjectRef CtrlBTN;
  engine::ObjectRef rawmattruck;
  engine::ObjectRef sand;
  engine::ObjectRef cement;
  engine::ObjectRef DummyTruck;
  engine::ObjectRef L17Part2;
  engine::ObjectRef StartPanel;  // first-run start panel
  bool CompAds = true;           // the complete panel may still bring an advertisement
  bool Failads = true;           // the fail panel may still bring an advertisement
  bool BlackPnl1Ads = true;      // AdsDelay1 may still bring an advertisement
  engine::CRef<engine::Animator> excavator1;
  engine::CRef<engine::Animator> bumpback;
  engine::CRef<engine::Animator> excavator2;
  engine::CRef<engine::AudioSource> Sound;  // effects source that follows the sound slider
  engine::CRef<engine::Slider> MusicSlider;
  engine::CRef<engine::Slider> SoundSlider;
  engine::CRef<engine::Text> Lno;           // level number label
  engine::CRef<engine::Camera> drvcam;      // the driving camera
  engine::ObjectRef Steeringimg;            // shown in the touch-button mode
  engine::ObjectRef buttonsImage;           // shown in the steering-wheel mode
  engine::ObjectRef TiltImage;              // shown in the tilt mode
  engine::ObjectRef Drvcamera;              // the driving camera's object
  engine::ObjectRef Stuff1;
  engine::ObjectRef Stuff2;
  engine::ObjectRef map;
  ObjectList complete_pos;                  // per level: final vehicle placements
  engine::CRef<Lifter> ins;                 // the wheel loader's task
  engine::CRef<game::Player> p;             // the dump truck's task

  static void describe(engine::Binder<GamePlay>& b);

  // Level set-up (GamePlay.cpp).
  void start() override;

  // Results, pause and navigation (GamePlayResults.cpp).
  void Fail();
  void Pause();
  void Complete();
  void Restart();
  void Resume();
  void Home();
  void Next();
  void DisableAllPanel();
  void Game1();
  void Game2();
  void Game3();
  void Game4();
  engine::Sequence Menue();

  // Checkpoint hand-overs between truck and loader (GamePlayHandOver.cpp).
  void WaitCallFunction();
  void WaitCallingFunction();
  engine::Sequence Delay();
  engine::Sequence LoaderDelay();
  engine::Sequence PlayerDelay();
  engine::Sequence ArrowDelay();
  engine::Sequence AdsDelay();
  engine::Sequence PlayDelay();
  engine::Sequence PlayerDelay1();
  engine::Sequence AdsDelay1();

  // Level-screen settings and sound (GamePlayControls.cpp).
  void touch();
  void Steering();
  void Tilt();
  void MusicControl();
  void SoundControl();
  void MusicOn();
  void MusicOFF();
  void EngineSound();

  // Engine start, level-screen controls and the loader's cut-scene (GamePlayLevelScreen.cpp).
  void EngineStartBTN();
  void TruckUP();
  void btnup();
  void ok1();
  void Ok();
  void belt();
  engine::Sequence PanelDelay();
  engine::Sequence Panel1LDelay();
  engine::Sequence btnDelay();
  engine::Sequence OkSceen();

  // Entry i of a list, or an empty handle past its end.
  static engine::ObjectRef at(const ObjectList& list, int i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : engine::ObjectRef{};
  }
  // The levels the per-level lists cover.
  static constexpr int kLevelCount = LevelSelection::kLevelCount;
  // The text of the level-number label for level index L: "1".."10", twice.
  static int level_label(int L) { return L <= 9 ? L + 1 : L - 9; }

 private:
  void set_engine_sound(const engine::ObjectRef& vehicle, float min, float max, float idle);
};

}  // namespace game
