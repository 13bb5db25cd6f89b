/*
 * Runs a timed hand-over from the arriving vehicle to a second one. The trigger handler does the
 * instant part: it places both vehicles, starts the sequence and removes the arrival.
 * LoadAnimation then swaps cameras and controls out and back, with waits of 7 and 3 seconds, so
 * driving resumes about 10 seconds after entry. The two halves share only the object references
 * bound from the scene.
 */
#include "game/vehicles/L3Cutsceen.h"

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/frontend/LevelSelection.h"
#include "game/vehicles/BodySteps.h"
#include "platform/vehicle/VehicleController.h"

namespace game {

void L3Cutsceen::describe(engine::Binder<L3Cutsceen>& b) {
  b.field("L3cam", &L3Cutsceen::L3cam)
      .field("Loder", &L3Cutsceen::Loder)
      .field("Drvcam", &L3Cutsceen::Drvcam)
      .field("Controls", &L3Cutsceen::Controls)
      .field("Truck", &L3Cutsceen::Truck)
      .field("TruckPos", &L3Cutsceen::TruckPos)
      .field("Loderpos", &L3Cutsceen::Loderpos)
      .field("Raw1", &L3Cutsceen::Raw1)
      .field("Raw2", &L3Cutsceen::Raw2)
      .field("Map", &L3Cutsceen::Map)
      .field("MapArrow1", &L3Cutsceen::MapArrow1)
      .field("MapArrow2", &L3Cutsceen::MapArrow2)
      .field("Arrow", &L3Cutsceen::Arrow)
      .field("Arrow2", &L3Cutsceen::Arrow2)
      .field("Arrow3", &L3Cutsceen::Arrow3)
      .field("arrow4", &L3Cutsceen::arrow4);
  b.op("LoadAnimation", &L3Cutsceen::LoadAnimation);
}

void L3Cutsceen::on_trigger_enter(engine::Collider& other) {
  engine::GameObject& arriving = other.game_object();
  if (!arriving.compare_tag("Player")) return;
  if (engine::GameObject* at = Loderpos.get()) arriving.transform().set_position(at->transform().position());
  copy_pose(Truck, TruckPos);
  engine::RigidBody* body = arriving.get_component<engine::RigidBody>();
  // The collider may sit on a different object than its body, so the collider's attached body is
  // the fallback.
  if (!body) body = other.attached_rigidbody();
  if (body) body->set_kinematic(true);
  // The sequence belongs to this component, so destroying the arrival on the next line doesn't end
  // it.
  start_sequence(LoadAnimation());
  arriving.ref().destroy();
}

engine::Sequence L3Cutsceen::LoadAnimation() {
  Arrow.set_active(false);
  Arrow2.set_active(false);
  Controls.set_active(false);
  Drvcam.set_active(false);
  L3cam.set_active(true);
  Loder.set_active(true);
  co_await engine::seconds(7);

  Raw1.set_active(true);
  Raw2.set_active(true);
  co_await engine::seconds(3);

  Controls.set_active(true);
  Drvcam.set_active(true);
  L3cam.set_active(false);
  Loder.set_active(false);
  // Freed before the controller is restarted, so the controller meets a body that physics moves
  // again.
  set_kinematic(Truck, false);
  // Off and at once on again: the controller takes the truck up where it now stands.
  if (engine::GameObject* truck = Truck.get())
    if (auto* controller = truck->get_component<platform::vehicle::VehicleController>()) {
      controller->set_enabled(false);
      controller->set_enabled(true);
    }
  MapArrow1.set_active(false);
  MapArrow2.set_active(true);
  const int L = LevelSelection::LevelNo;
  if (L == 4 || L == 5) {
    Arrow3.set_active(false);
    arrow4.set_active(false);
  }
  Map.set_active(true);
  // Last, once every hand-over step is done; an inactive volume takes no second arrival.
  game_object().set_active(false);
}

}  // namespace game
