// Player: the dump body and the truck's timed sequences. Every wait counts
// scaled game time, so a pause holds them all; `L` is read when a step runs.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "game/frontend/LevelSelection.h"
#include "game/level/GamePlay.h"
#include "game/vehicles/BodySteps.h"
#include "game/vehicles/Player.h"

namespace game {

namespace {

using engine::ObjectRef;

ObjectRef at(const std::vector<ObjectRef>& list, size_t i) { return GamePlay::at(list, static_cast<int>(i)); }
int level() { return LevelSelection::LevelNo; }

void set_bool(const engine::CRef<engine::Animator>& animator, const char* name, bool value) {
  if (auto* a = animator.get()) a->set_bool(name, value);
}

void enable(const engine::CRef<engine::Animator>& animator) {
  if (auto* a = animator.get()) a->set_enabled(true);
}

}  // namespace

void Player::update() {
  GamePlay* g = game.get();
  // Raise first, then lower: with both requests held "TA" ends every frame false.
  if (TruckUp) {
    set_bool(TruckAni, "TA", true);
    if (g) at(g->RawMaterial1, level()).set_active(true);
    // One more run every frame the control is held; the first one shows the buttons.
    start_sequence(ButtonDelay());
    RawMaterial.set_active(false);
  }
  if (TruckDown) {
    set_bool(TruckAni, "TA", false);
    if (g) {
      g->Raw1.set_active(false);
      g->Raw2.set_active(false);
    }
  }
}

engine::Sequence Player::Delay() {
  co_await engine::seconds(2);
  drag(0.01f);
  at(Arrows, 0).set_active(false);
  at(Arrows, 1).set_active(true);
}

engine::Sequence Player::SandDealy() {
  co_await engine::seconds(2);
  // `temp` is read now: a second "sand" volume entered meanwhile is the one both runs act on.
  if (engine::GameObject* volume = temp.get()) {
    if (auto* renderer = volume->get_component<engine::MeshRenderer>()) renderer->set_enabled(true);
    volume->child(0).set_active(false);
  }
}

engine::Sequence Player::CompleteDelay() {
  co_await engine::seconds(3);
  drag(0);
  if (GamePlay* g = game.get()) g->Complete();
}

engine::Sequence Player::DragDelay() {
  co_await engine::seconds(2);
  drag(0);
}

engine::Sequence Player::ButtonDelay() {
  co_await engine::seconds(8);
  if (GamePlay* g = game.get()) {
    g->Button2.set_active(true);
    at(g->CompleteParking, level()).set_active(true);
  }
}

engine::Sequence Player::level13() {
  GamePlay* g = game.get();
  if (!g) co_return;
  g->CtrlBTN.set_active(false);
  at(g->cam, 0).set_active(true);
  co_await engine::seconds(1);
  if (!(g = game.get())) co_return;
  at(g->excavator, 0).set_active(false);
  at(g->excavator, 1).set_active(true);
  enable(g->excavator1);
  invoke("copletelevl13", 10);
}

engine::Sequence Player::level14() {
  GamePlay* g = game.get();
  if (!g) co_return;
  g->CtrlBTN.set_active(false);
  at(g->cam, 1).set_active(true);
  co_await engine::seconds(1);
  if (!(g = game.get())) co_return;
  set_bool(g->bumpback, "front", true);
  set_bool(g->bumpback, "back", false);
  co_await engine::seconds(3);
  if (!(g = game.get())) co_return;
  at(rawmaterial, 0).set_active(true);
  enable(rawmat);
  invoke("copletelevl13", 14);
}

engine::Sequence Player::loading_stop(size_t index, bool last) {
  GamePlay* g = game.get();
  if (!g) co_return;
  g->CtrlBTN.set_active(false);
  at(g->cam, 2).set_active(true);
  co_await engine::seconds(1);
  if (!(g = game.get())) co_return;
  set_bool(g->bumpback, "front", true);
  set_bool(g->bumpback, "back", false);
  co_await engine::seconds(6);
  if (!(g = game.get())) co_return;
  at(rawmaterial, index).set_active(true);
  set_bool(g->bumpback, "back", true);
  // Only the last stop brings the bumper all the way back.
  if (last) set_bool(g->bumpback, "front", false);
  co_await engine::seconds(1);
  drag(0);
  if (!(g = game.get())) co_return;
  at(g->cam, 2).set_active(false);
  g->CtrlBTN.set_active(true);
  if (last) g->sand.set_active(false);
}

engine::Sequence Player::level15() { return loading_stop(1, false); }
engine::Sequence Player::level152() { return loading_stop(2, false); }
engine::Sequence Player::level153() { return loading_stop(3, true); }

engine::Sequence Player::level17() {
  co_await engine::seconds(1);
  at(cement, 0).set_active(false);
  at(cement, 1).set_active(true);
  co_await engine::seconds(2);
  enable(forklifter);
  co_await engine::seconds(2);
  if (GamePlay* g = game.get()) g->CtrlBTN.set_active(true);
  drag(0);
}

engine::Sequence Player::truckanim() {
  if (GamePlay* g = game.get()) g->CtrlBTN.set_active(false);
  co_await engine::seconds(1);
  co_await engine::seconds(4);
  if (GamePlay* g = game.get()) g->CtrlBTN.set_active(true);
  drag(0);
}

engine::Sequence Player::Level7() {
  GamePlay* g = game.get();
  if (!g) co_return;
  RawMaterial.set_active(false);
  at(cement, 1).set_active(false);
  g->cement.set_active(true);
  co_await engine::next_frame();
  if (!(g = game.get())) co_return;
  // The second part of level 16: the first vehicle leaves, the dump truck takes over.
  // Hiding this truck stops its sequences at their next wait; this one has none left.
  at(g->BlackPanel, 0).set_active(true);
  g->DummyTruck.set_active(false);
  at(g->player, 16).set_active(false);
  const ObjectRef second = at(g->player, 0);
  second.set_active(true);
  second.set_active(false);
  second.set_active(true);
  g->cement.set_active(true);
  at(g->CompleteParking, 16).set_active(false);
  g->L17Part2.set_active(true);
  copy_pose(second, at(g->StartPosition, 20));
  g->Stuff1.set_active(false);
  g->Stuff2.set_active(false);
  g->MINIMAP.set_active(false);
  RawMaterial.destroy();
}

}  // namespace game
