// GamePlay: the level screen's own controls. The engine-start control prepares
// the levels that need more than a running engine, a few controls open overlay
// panels or clear objects after a short wait, and `ok1` plays the hand-over from
// the loader's cut-scene back to the truck (OkSceen). Every wait counts scaled
// game time, so a pause lengthens it.
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "game/Services.h"
#include "game/frontend/LevelSelection.h"
#include "game/level/GamePlay.h"
#include "game/props/OffsetScript.h"
#include "platform/vehicle/VehicleController.h"

namespace game {

namespace {

// A new box collider on `object`, fitted to what the object draws (a flat box for
// a plane), so that an invisible ground piece becomes solid where it shows.
void add_box_collider(const engine::ObjectRef& object) {
  engine::GameObject* o = object.get();
  if (!o) return;
  auto* box = o->add_component<engine::BoxCollider>();
  if (auto* mesh = o->get_component<engine::MeshRenderer>()) {
    box->size = mesh->size;
    if (mesh->mesh == "plane") box->size.y = 0;
    box->center = mesh->offset;
  }
}

void switch_off_box_collider(const engine::ObjectRef& object) {
  if (auto* o = object.get())
    if (auto* box = o->get_component<engine::BoxCollider>()) box->set_enabled(false);
}

void make_dynamic(const engine::ObjectRef& vehicle) {
  if (auto* o = vehicle.get())
    if (auto* body = o->get_component<engine::RigidBody>()) body->set_kinematic(false);
}

void set_max_engine_volume(const engine::ObjectRef& vehicle, float volume) {
  if (auto* o = vehicle.get())
    if (auto* vc = o->get_component<platform::vehicle::VehicleController>()) vc->max_volume = volume;
}

void switch_on_scroll(const engine::ObjectRef& object) {
  if (auto* o = object.get())
    if (auto* scroll = o->get_component<OffsetScript>()) scroll->set_enabled(true);
}

}  // namespace

void GamePlay::EngineStartBTN() {
  const int L = LevelSelection::LevelNo;
  if (L == 3) {
    add_box_collider(TFPlane);
    Rocks.set_active(true);
    at(ShowParking, 3).set_active(true);
    start_sequence(PanelDelay());
  } else if (L == 6) {
    switch_off_box_collider(Cube1);
    add_box_collider(TFPlane);
    Bricks.set_active(true);
    Railway.set_active(true);
    at(ShowParking, 6).set_active(true);
    start_sequence(PanelDelay());
  } else if (L == 1) {
    start_sequence(PanelDelay());
  } else if (L == 9) {
    at(ShowParking, 9).set_active(true);
  }
}

void GamePlay::TruckUP() {
  if (LevelSelection::LevelNo == 3) start_sequence(Panel1LDelay());
}

void GamePlay::btnup() { start_sequence(btnDelay()); }

void GamePlay::ok1() { start_sequence(OkSceen()); }

// Gone for good: a second press finds an empty handle and does nothing.
void GamePlay::Ok() { at(BlackPanel1, LevelSelection::LevelNo).destroy(); }

void GamePlay::belt() {
  switch_on_scroll(at(player, 20));
  switch_on_scroll(at(player, 21));
}

engine::Sequence GamePlay::PanelDelay() {
  co_await engine::seconds(2);
  const int L = LevelSelection::LevelNo;
  if (L == 1 || L == 3 || L == 6 || L == 8) at(BlackPanel, L).set_active(true);
  services::request_interstitial(engine());
}

engine::Sequence GamePlay::Panel1LDelay() {
  co_await engine::seconds(7);
  if (LevelSelection::LevelNo == 3) at(BlackPanel1, 3).set_active(true);
  services::request_interstitial(engine());
}

engine::Sequence GamePlay::btnDelay() {
  co_await engine::seconds(2);
  Stuff1.set_active(false);
  Stuff2.set_active(false);
}

// The loader's load goes into the truck under the cut-scene camera for 5 s; then
// the truck is handed back, free to drive, its load in the bed. The sequence runs
// on the level controller, so hiding the loader does not end it.
engine::Sequence GamePlay::OkSceen() {
  // The loader's fields are read at each stage: the scene may have changed them.
  auto loader_field = [this](engine::ObjectRef Lifter::*field) {
    Lifter* lifter = ins.get();
    return lifter ? lifter->*field : engine::ObjectRef{};
  };
  auto loader_list_entry = [this](std::vector<engine::ObjectRef> Lifter::*list, int i) {
    Lifter* lifter = ins.get();
    return lifter ? at(lifter->*list, i) : engine::ObjectRef{};
  };
  auto truck_load = [this] {
    game::Player* truck = p.get();
    return truck ? truck->RawMaterial : engine::ObjectRef{};
  };

  if (LevelSelection::LevelNo != 16) loader_field(&Lifter::Controls).set_active(false);
  co_await engine::next_frame();

  loader_field(&Lifter::LoadingAnimation).set_active(true);
  ins.set_active(false);
  loader_field(&Lifter::L1sceenCam).set_active(true);
  co_await engine::seconds(5);

  const int L = LevelSelection::LevelNo;
  if (L == 16) {
    loader_field(&Lifter::L1sceenCam).set_active(false);
    at(Parking, 16).set_active(false);
    at(ShowParking, 16).set_active(true);
    loader_field(&Lifter::DArrow1).set_active(true);
    truck_load().set_active(true);
    Map1.set_active(false);
    loader_field(&Lifter::LoadingAnimation).set_active(false);
    make_dynamic(at(player, 16));
    at(player, 16).set_active(false);
    at(player, 0).set_active(true);
    loader_field(&Lifter::Controls).set_active(true);
    map.set_active(true);
    set_max_engine_volume(at(player, 16), 1);
    co_return;
  }
  loader_field(&Lifter::L1sceenCam).set_active(false);
  loader_field(&Lifter::Controls).set_active(false);
  at(Parking, L).set_active(false);
  at(Arrow, L).set_active(false);
  loader_list_entry(&Lifter::SArrow, L).set_active(false);
  loader_list_entry(&Lifter::Arrow2, L).set_active(true);
  at(ShowParking, L).set_active(true);
  loader_field(&Lifter::DArrow1).set_active(true);
  truck_load().set_active(true);
  Map1.set_active(false);
  loader_field(&Lifter::LoadingAnimation).set_active(false);
  make_dynamic(at(player, L));
  // Off and on again: the vehicle object restarts.
  at(player, L).set_active(false);
  at(player, L).set_active(true);
  loader_field(&Lifter::Controls).set_active(true);
  at(MapArrow1, L).set_active(false);
  at(MapArrow2, L).set_active(true);
  map.set_active(true);
  set_max_engine_volume(at(player, L), 1);
}

}  // namespace game
