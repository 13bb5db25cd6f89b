// A flat yard in a real engine with physics and the vehicle types, shared by the
// vehicle package's engine-level tests.
#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle::testing {

class EngineYard {
 public:
  explicit EngineYard(engine::Vec3 ground_size = {200, 1, 200}) {
    engine::set_log_quiet(true);
    physics.install(e);
    register_vehicle_types(e.types());
    engine::ObjectRef ground = e.world().create("Ground");
    ground.get()->transform().set_local_position({0, -0.5f, 0});
    ground.get()->add_component<engine::BoxCollider>()->size = ground_size;
    pending.push_back(ground);
  }

  // A dump truck like the game's prefab: origin on the ground, box above it.
  engine::ObjectRef add_truck(engine::Vec3 at, const char* preset = "dump_truck", bool driven = true) {
    engine::ObjectRef o = e.world().create("Truck");
    engine::GameObject* g = o.get();
    g->transform().set_local_position(at);
    g->add_component<engine::RigidBody>()->set_mass(9000);
    auto* box = g->add_component<engine::BoxCollider>();
    box->size = {2.6f, 2.6f, 7.4f};
    box->center = {0, 1.7f, 0};
    auto* vc = g->add_component<VehicleController>();
    vc->preset = preset;
    vc->set_enabled(driven);
    pending.push_back(o);
    return o;
  }
  // Brings everything made so far to life.
  void live() {
    e.world().bring_to_life(pending);
    pending.clear();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
  }
  static VehicleController* vc(engine::ObjectRef o) { return o.get()->get_component<VehicleController>(); }

  engine::Engine e;
  engine::PhysicsWorld physics;  // after the engine: goes first
  std::vector<engine::ObjectRef> pending;
};

}  // namespace platform::vehicle::testing
