// A small Bullet world for the vehicle tests: Y-up gravity, static box ground
// (optionally tilted so that it climbs towards +Z) and the game's fixed step.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vehicle/TuningFile.h"
#include "platform/vehicle/dynamics/Pose.h"
#include "platform/vehicle/dynamics/Trailer.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"
#include "platform/vehicle/dynamics/VehicleTuning.h"

namespace platform::vehicle::testing {

constexpr float kStep = 0.02f;
constexpr int kStepsPerSecond = 50;
constexpr float kDeg = std::numbers::pi_v<float> / 180;

class TestWorld {
 public:
  explicit TestWorld(float slope_deg = 0) : slope_(slope_deg * kDeg) {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Ground of 50 m box tiles, not one huge box: Bullet's ray-versus-box test
    // loses centimetres of precision on boxes hundreds of metres across.
    tile_ = std::make_unique<btBoxShape>(btVector3(kTile, 1, kTile));
    const btQuaternion tilt(btVector3(1, 0, 0), -slope_);  // climbs towards +Z
    for (int i = -kTiles; i < kTiles; ++i) {
      for (int j = -kTiles; j < kTiles; ++j) {
        const btVector3 centre(2 * kTile * (i + 0.5f), -1, 2 * kTile * (j + 0.5f));
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, tile_.get());
        info.m_startWorldTransform = btTransform(tilt, btTransform(tilt) * centre);
        info.m_friction = 0.8f;
        ground_.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(ground_.back().get());
      }
    }
  }
  ~TestWorld() {
    for (auto& g : ground_) world.removeRigidBody(g.get());
  }

  void step() { world.stepSimulation(kStep, 0); }

  // Pose for a vehicle standing at (x, z) facing `yaw_deg`, wheels just clear
  // of the ground, tilted with the slope.
  Pose spawn(const VehicleTuning& tuning, float x, float z, float yaw_deg = 0) const {
    const ChassisTuning& c = tuning.chassis;
    float lowest = 0;
    for (const WheelMount& w : c.wheels) lowest = std::min(lowest, w.position.y);
    const float height = -lowest + c.suspension.rest_length + c.wheel_radius + 0.05f;
    const btQuaternion q = btQuaternion(btVector3(1, 0, 0), -slope_) * btQuaternion(btVector3(0, 1, 0), yaw_deg * kDeg);
    const btVector3 surface(x, z * std::tan(slope_), z);
    const btVector3 p = surface + btMatrix3x3(q) * btVector3(0, height, 0);
    return {p.x(), p.y(), p.z(), q.w(), q.x(), q.y(), q.z()};
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

 private:
  static constexpr float kTile = 25;  // half size
  static constexpr int kTiles = 8;    // per side of the origin: +-400 m
  float slope_;
  std::unique_ptr<btBoxShape> tile_;
  std::vector<std::unique_ptr<btRigidBody>> ground_;
};

// The game's own tunings, from the tuning files next to the prefabs.
inline VehicleTuning game_vehicle(const char* preset) {
  std::string error;
  auto t = vehicle_preset(preset, SITEDRIVE_SOURCE_DIR "/scenes/prefabs", &error);
  if (!t) throw std::runtime_error(error);
  return *t;
}
// Rigid-frame site dump truck: ~8 t, 2.5 x 3 x 8 m, 6 wheels, rear axles driven.
inline VehicleTuning dump_truck() { return game_vehicle("dump_truck"); }
// Wheel loader: ~6 t, four-wheel drive, both axles steer against each other.
inline VehicleTuning wheel_loader() { return game_vehicle("wheel_loader"); }
// Semi tractor, ~6 t, 6 wheels, with a fifth-wheel hitch for a Trailer.
inline VehicleTuning trailer_truck() { return game_vehicle("trailer_truck"); }
// Two-axle flatbed, ~5 t, 11 m deck, for the trailer truck.
inline TrailerTuning flatbed_trailer() {
  std::string error;
  auto t = trailer_preset("flatbed", SITEDRIVE_SOURCE_DIR "/scenes/prefabs", &error);
  if (!t) throw std::runtime_error(error);
  return *t;
}

enum class Kind { DumpTruck, WheelLoader, TrailerTruck };
constexpr Kind kAllKinds[] = {Kind::DumpTruck, Kind::WheelLoader, Kind::TrailerTruck};

inline VehicleTuning tuning_of(Kind kind) {
  switch (kind) {
    case Kind::DumpTruck: return dump_truck();
    case Kind::WheelLoader: return wheel_loader();
    case Kind::TrailerTruck: break;
  }
  return trailer_truck();
}

inline std::string name_of(Kind kind) {
  switch (kind) {
    case Kind::DumpTruck: return "DumpTruck";
    case Kind::WheelLoader: return "WheelLoader";
    case Kind::TrailerTruck: break;
  }
  return "TrailerTruck";
}

// One of the game's vehicles standing on the ground; the trailer truck comes
// with its trailer hitched.
struct Rig {
  Rig(TestWorld& w, Kind kind, float x = 0, float z = 0, float yaw_deg = 0)
      : world(w), vehicle(&w.world, tuning_of(kind), w.spawn(tuning_of(kind), x, z, yaw_deg)) {
    if (kind == Kind::TrailerTruck) trailer.emplace(&w.world, vehicle, flatbed_trailer());
  }
  // Runs whole fixed steps with the same input; `each` sees every step.
  template <typename Each>
  void drive(const DriveInput& input, float seconds, Each&& each) {
    const int steps = static_cast<int>(std::lround(seconds * kStepsPerSecond));
    for (int i = 0; i < steps; ++i) {
      vehicle.step_inputs(input);
      world.step();
      each();
    }
  }
  void drive(const DriveInput& input, float seconds) {
    drive(input, seconds, [] {});
  }

  TestWorld& world;
  VehicleDynamics vehicle;
  std::optional<Trailer> trailer;
};

inline float distance(const Pose& a, const Pose& b) {
  return std::sqrt((a.px - b.px) * (a.px - b.px) + (a.py - b.py) * (a.py - b.py) + (a.pz - b.pz) * (a.pz - b.pz));
}

}  // namespace platform::vehicle::testing
