// Player: the truck's ground textures at scene start and its checkpoints.
#include "game/vehicles/Player.h"

#include <string_view>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/Services.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/PrefsKeys.h"
#include "game/level/GamePlay.h"
#include "game/vehicles/BodySteps.h"
#include "game/vehicles/Lifter.h"

namespace game {

namespace {

constexpr int kCashPerFinish = 1000;
// "_Trigger2" and "_Trigger3" act only for a truck that drives in with this heading or more.
constexpr float kGateYawDegrees = 260;

using engine::ObjectRef;

ObjectRef at(const std::vector<ObjectRef>& list, int i) { return GamePlay::at(list, i); }

void set_main_texture(const ObjectRef& object, const std::string& texture) {
  if (engine::GameObject* o = object.get())
    if (auto* renderer = o->get_component<engine::MeshRenderer>()) renderer->material().main_texture = texture;
}

void enable_animator(const ObjectRef& object) {
  if (engine::GameObject* o = object.get())
    if (auto* animator = o->get_component<engine::Animator>()) animator->set_enabled(true);
}

}  // namespace

void Player::describe(engine::Binder<Player>& b) {
  b.field("game", &Player::game)
      .field("WheelLoader", &Player::WheelLoader)
      .field("Ground3", &Player::Ground3)
      .field("Cement", &Player::Cement)
      .field("Gravel", &Player::Gravel)
      .field("TruckAni", &Player::TruckAni)
      .field("rawmat", &Player::rawmat)
      .field("forklifter", &Player::forklifter)
      .field("rawmaterial", &Player::rawmaterial)
      .field("truckpos", &Player::truckpos)
      .field("cement", &Player::cement)
      .field("Arrows", &Player::Arrows)
      .field("sand", &Player::sand)
      .field("stonicPlan", &Player::stonicPlan)
      .field("Dump", &Player::Dump)
      .field("DumpDust", &Player::DumpDust)
      .field("temp", &Player::temp)  // kept by the truck itself; listed so it can be looked at
      .field("RawMaterial", &Player::RawMaterial);
  b.op("TruckUpFunction", &Player::TruckUpFunction)
      .op("TruckDownFunction", &Player::TruckDownFunction)
      .op("copletelevl13", &Player::copletelevl13)
      .op("Delay", &Player::Delay)
      .op("SandDealy", &Player::SandDealy)
      .op("CompleteDelay", &Player::CompleteDelay)
      .op("DragDelay", &Player::DragDelay)
      .op("ButtonDelay", &Player::ButtonDelay)
      .op("level13", &Player::level13)
      .op("level14", &Player::level14)
      .op("level15", &Player::level15)
      .op("level152", &Player::level152)
      .op("level153", &Player::level153)
      .op("level17", &Player::level17)
      .op("truckanim", &Player::truckanim)
      .op("Level7", &Player::Level7);
}

void Player::drag(float value) { set_drag(object_ref(), value); }

// Gives the load objects one texture chosen by level: Ground3 in 7, Cement in 4 and 9, Gravel in 2
// and 5. In other levels the pointer stays null and no texture is changed.
void Player::start() {
  time().target_frame_rate = 0;
  time().time_scale = 1;

  const int L = LevelSelection::LevelNo;
  const std::string* texture = nullptr;
  if (L == 7) texture = &Ground3;
  if (L == 4 || L == 9) texture = &Cement;
  if (L == 2 || L == 5) texture = &Gravel;
  // A texture the scene leaves unnamed keeps the scene's own.
  if (!texture || texture->empty()) return;

  GamePlay* g = game.get();
  Lifter* loader = WheelLoader.get();
  // An absent controller or loader contributes empty references, which set_main_texture() skips,
  // so one missing owner doesn't stop the other's objects from being textured.
  for (const ObjectRef& o : {g ? g->Raw1 : ObjectRef{}, g ? g->Raw2 : ObjectRef{},
                             loader ? loader->RawMaterial : ObjectRef{}, loader ? loader->RawMaterial1 : ObjectRef{},
                             loader ? loader->Ground : ObjectRef{}, g ? g->Raw3 : ObjectRef{}, g ? g->Raw4 : ObjectRef{}})
    set_main_texture(o, *texture);
}

// Dispatches on the tag of the entered volume: a branch typically changes the truck's drag,
// switches guide objects held by the level controller and starts a sequence for what follows
// later. Per-level lists are indexed by L unless a branch names a fixed entry.
void Player::on_trigger_enter(engine::Collider& other) {
  GamePlay* g = game.get();
  if (!g) return;
  engine::GameObject& volume_object = other.game_object();
  // destroy() on this handle takes effect at the end of the frame, so volume_object can still be
  // read by the steps after it.
  const ObjectRef volume = volume_object.ref();
  const std::string_view T = volume_object.tag();
  const int L = LevelSelection::LevelNo;
  engine::GameObject& truck = game_object();

  if (T == "l13") {
    // The entry is fixed by the tag, 12 here, 13 for "l14" and 16 for "l17", whatever L is.
    at(g->Parking, 12).set_active(false);
    drag(3);
    volume.destroy();
    services::set_int(engine(), prefs_keys::level_passed(L), 1);
    start_sequence(level13());
  }
  if (T == "l14") {
    at(g->Parking, 13).set_active(false);
    drag(3);
    volume.destroy();
    start_sequence(level14());
    // Moves the controller's vehicle for this level, which need not be the object this component
    // sits on.
    copy_pose(at(g->player, L), at(truckpos, L));
  }
  if (T == "l151") {
    drag(3);
    volume.destroy();
    start_sequence(level15());
  }
  if (T == "l152") {
    drag(3);
    volume.destroy();
    start_sequence(level152());
  }
  if (T == "l153") {
    drag(3);
    volume.destroy();
    start_sequence(level153());
  }
  static constexpr std::string_view kSandTags[] = {"l161", "l162", "l163", "l164"};
  // Tag and animator are paired by position: "l163" enables sand[2]. A shorter list leaves the
  // later tags without effect.
  for (size_t i = 0; i < 4; ++i)
    if (T == kSandTags[i] && i < sand.size())
      if (auto* animator = sand[i].get()) animator->set_enabled(true);
  if (T == "l17") {
    at(g->Parking, 16).set_active(false);
    drag(5);
    start_sequence(level17());
  }
  if (T == "Finish") {
    services::set_int(engine(), prefs_keys::level_passed(L), 1);
    drag(3);
    at(g->CompleteParking, L).set_active(false);
    // Adds to the stored total: 2500 becomes 3500. Like the passed flag, it is written before
    // CompleteDelay starts, so it doesn't depend on that sequence reaching its end.
    services::set_int(engine(), prefs_keys::kTotalCash,
                      services::get_int(engine(), prefs_keys::kTotalCash) + kCashPerFinish);
    start_sequence(CompleteDelay());
  }
  if (T == "_Fail") g->Fail();
  if (T == "_Trigger") {
    at(g->Parking, L).set_active(false);
    at(g->Arrow, L).set_active(false);
    at(g->ShowParking, L).set_active(true);
    if (Lifter* loader = WheelLoader.get()) loader->DArrow1.set_active(true);
    g->Map1.set_active(false);
    g->WaitCallFunction();
    // Holds the truck still until the flag is cleared; a later drag change alone doesn't free it.
    set_kinematic(object_ref(), true);
    volume.set_active(false);
  }
  if (T == "_Trigger1") {
    g->WaitCallingFunction();
    g->Cube.set_active(false);
    at(g->Arrow3, L).set_active(true);
    at(g->SArrow, L).set_active(false);
    g->Map1.set_active(true);
    at(g->MapArrow1, L).set_active(false);
    at(g->MapArrow2, L).set_active(true);
    drag(0);
  }
  // The two heading gates read the level controller's truck, whichever vehicle entered.
  engine::GameObject* heading = g->Player.get();
  // A yaw of 270 opens both gates, 250 neither, and without a controller truck they stay shut. A
  // refused entry leaves the volume in place, so a later entry at the right heading still works.
  const bool gate_open = heading && heading->transform().yaw() >= kGateYawDegrees;
  if (T == "_Trigger2" && gate_open) {
    at(g->ShowParking, L).set_active(false);
    g->CtrlBTN.set_active(false);
    g->Button1.set_active(true);
    g->Map1.set_active(false);
    drag(3);
    start_sequence(DragDelay());
  }
  if (T == "_Trigger3" && gate_open) {
    at(g->ShowParking, L).set_active(false);
    g->Map1.set_active(false);
    drag(3);
    start_sequence(DragDelay());
    // Beyond the shared braking, level 3 swaps Rocks1 for Rocks and offers Button1, and level 6
    // swaps Bricks for Bricks1 and shows its completion parking. Other levels get only the shared
    // part.
    if (L == 3) {
      g->CtrlBTN.set_active(false);
      g->Rocks1.set_active(false);
      g->Rocks.set_active(true);
      g->Button1.set_active(true);
    }
    if (L == 6) {
      at(g->BlackPanel1, 6).set_active(true);
      g->Bricks.set_active(false);
      g->Bricks1.set_active(true);
      at(g->CompleteParking, L).set_active(true);
    }
  }
  if (T == "Audio") g->Waterfall.set_active(true);
  if (T == "Audiooff") g->Waterfall.set_active(false);
  if (T == "Pikplough") {
    drag(5);
    // child() picks by position, so the order of children in the scene matters: the volume's
    // second child gives the pose, and the truck's first is what gets shown.
    copy_pose(object_ref(), volume_object.child(1));
    volume.destroy();
    truck.child(0).set_active(true);
    start_sequence(Delay());
  }
  // Each level sets its own drag: 0.3 in 10, 1 in 11, 0.2 in 13; in others the volume does
  // nothing. Level 10 animates the truck's first child, level 11 the truck itself and level 13 the
  // separate Dump object.
  if (T == "Down") {
    if (L == 10) {
      enable_animator(truck.child(0));
      truck.child(1).set_active(true);
      drag(0.3f);
    }
    if (L == 11) {
      enable_animator(object_ref());
      truck.child(1).set_active(true);
      drag(1);
      stonicPlan.set_active(true);
    }
    if (L == 13) {
      drag(0.2f);
      truck.child(0).set_active(true);
      at(g->cam, 3).set_active(false);
      if (engine::GameObject* dump = Dump.get())
        if (auto* animator = dump->get_component<engine::Animator>()) animator->set_bool("front", true);
      DumpDust.set_active(true);
    }
  }
  if (T == "sand") {
    enable_animator(volume_object.child(0));
    // Set before the sequence starts, so temp already names this volume when SandDealy begins; a
    // second sand volume replaces the first.
    temp = volume;
    start_sequence(SandDealy());
  }
  if (T == "stone") {
    drag(1);
    volume.set_active(false);
  }
  if (T == "Fork") {
    g->CtrlBTN.set_active(true);
    drag(5);
    start_sequence(Level7());
  }
  if (T == "pos") {
    // Switched off so the snap happens once; the truck takes this level's entry of complete_pos,
    // or stays put if there is none.
    volume.set_active(false);
    copy_pose(object_ref(), at(g->complete_pos, L));
  }
}

void Player::copletelevl13() {
  // Calls through at once, with no wait; without a controller nothing happens.
  if (GamePlay* g = game.get()) g->Complete();
}

}  // namespace game
