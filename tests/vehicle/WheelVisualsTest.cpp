// The drawn wheels of the game's vehicle prefabs: each prefab lists its wheel
// objects in its tuning's wheel order, so every object sits where its wheel
// is, stays there as the vehicle drives, and turns when that wheel steers.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneLoader.h"
#include "platform/vehicle/TrailerBody.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/dynamics/Trailer.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"

using namespace engine;
using platform::vehicle::TrailerBody;
using platform::vehicle::VehicleController;

namespace {

constexpr float kRadToDeg = 180 / 3.14159265f;

// A wheel object as the prefab lays it out, in its vehicle's frame.
struct Wheel {
  ObjectRef object;
  Vec3 authored;
  float steer_factor;  // from the tuning's wheel mount of the same index
};

class PrefabWheels : public ::testing::TestWithParam<const char*> {
 protected:
  PrefabWheels() {
    set_log_quiet(true);
    physics.install(e);
    platform::vehicle::register_vehicle_types(e.types());
    ObjectRef ground = e.world().create("Ground");
    ground.get()->transform().set_local_position({0, -0.5f, 0});
    ground.get()->add_component<BoxCollider>()->size = {200, 1, 200};
    e.world().bring_to_life({ground});
  }

  void load() {
    const std::string text = std::string(R"({"objects": [{"prefab": ")") + GetParam() +
                             R"(", "name": "Vehicle", "active": true}]})";
    SceneBuild b = build_scene_text(e, text, "wheels.json", std::string(SITEDRIVE_SOURCE_DIR) + "/scenes/prefabs");
    ASSERT_TRUE(b.ok) << b.error;
    vehicle = b.objects.front();
    vc = vehicle.get()->get_component<VehicleController>();
    for (const ObjectRef& w : vc->wheel_objects) tractor_wheels.push_back({w, w.get()->transform().local_position(), 0});
    if (GameObject* t = vc->trailer.get())
      for (const ObjectRef& w : t->get_component<TrailerBody>()->wheel_objects)
        trailer_wheels.push_back({w, w.get()->transform().local_position(), 0});
    e.world().bring_to_life(b.objects);
    e.frame(1.0 / 60);
    ASSERT_TRUE(vc->dynamics());
    const auto& mounts = vc->dynamics()->tuning().chassis.wheels;
    ASSERT_EQ(tractor_wheels.size(), mounts.size()) << "one object per wheel";
    for (std::size_t i = 0; i < mounts.size(); ++i) tractor_wheels[i].steer_factor = mounts[i].steer;
    if (GameObject* t = vc->trailer.get()) {
      ASSERT_TRUE(t->get_component<TrailerBody>()->dynamics());
      EXPECT_EQ(trailer_wheels.size(), t->get_component<TrailerBody>()->dynamics()->wheel_count());
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0 / 60);
  }

  // Each object where the prefab put it in its vehicle's frame (so in the
  // right order), its axle turned from the frame's X by the wheel's steering.
  void expect_in_place(const std::vector<Wheel>& wheels, const GameObject& frame, float steer_rad) {
    const Transform& f = frame.transform();
    for (std::size_t i = 0; i < wheels.size(); ++i) {
      SCOPED_TRACE(frame.name() + " wheel " + std::to_string(i));
      const Transform& w = wheels[i].object.get()->transform();
      const Vec3 local = f.inverse_transform_point(w.position());
      EXPECT_NEAR(local.x, wheels[i].authored.x, 0.05f);
      EXPECT_NEAR(local.y, wheels[i].authored.y, 0.12f);
      EXPECT_NEAR(local.z, wheels[i].authored.z, 0.05f);
      // The cylinder's own axis is the axle; rolling leaves it where it is.
      const float along_x = std::abs(dot(w.up(), f.right()));
      const float turned = std::acos(std::fmin(1.0f, along_x)) * kRadToDeg;
      EXPECT_NEAR(turned, std::abs(steer_rad * wheels[i].steer_factor) * kRadToDeg, 1.0f);
    }
  }

  Engine e;
  PhysicsWorld physics;  // after the engine: goes first
  ObjectRef vehicle;
  VehicleController* vc = nullptr;
  std::vector<Wheel> tractor_wheels, trailer_wheels;
};

TEST_P(PrefabWheels, FollowTheirWheelsInTheTuningsOrder) {
  load();
  if (HasFatalFailure()) return;
  frames(60);
  expect_in_place(tractor_wheels, *vehicle.get(), 0);
  if (GameObject* t = vc->trailer.get()) expect_in_place(trailer_wheels, *t, 0);

  vc->set_drive_input({.throttle = 0.4f, .steer = 1});
  frames(120);
  const float steer = vc->dynamics()->steer_angle_rad();
  ASSERT_GT(std::abs(steer), 10 / kRadToDeg);
  expect_in_place(tractor_wheels, *vehicle.get(), steer);
  if (GameObject* t = vc->trailer.get()) expect_in_place(trailer_wheels, *t, 0);
}

INSTANTIATE_TEST_SUITE_P(GamePrefabs, PrefabWheels, ::testing::Values("dump_truck", "wheel_loader", "trailer_truck"));

}  // namespace
