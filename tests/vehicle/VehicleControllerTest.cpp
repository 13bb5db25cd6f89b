// VehicleController on an engine scene: the wheels go under the object's own
// RigidBody, input drives at fixed steps, and switching off or taking the body
// over (kinematic, teleport) leaves the vehicle still and silent.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/vehicle/EngineYard.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"

using namespace engine;
using platform::vehicle::DriveInput;
using platform::vehicle::VehicleController;

namespace {

// Runs VehicleController through whole engine frames and reads the outcome from the object's
// transform, its audio source and its physics body. The fixture tests share one order: add the
// vehicles, call live(), then set input and advance frames. An input that is set once stays in
// force over the frames that follow, so a test sets it and simply runs on. The determinism check
// stands apart and builds its own engine for each run, so that nothing carries over from one to
// the other.
class VehicleControllerTest : public ::testing::Test, protected platform::vehicle::testing::EngineYard {
 protected:
  VehicleControllerTest() : EngineYard({200, 1, 400}) {}

  static AudioSource* sound(ObjectRef o) { return o.get()->get_component<AudioSource>(); }
  // Returns a copy, so a position taken before some frames can be compared with one taken after
  // them.
  static Vec3 pos(ObjectRef o) { return o.get()->transform().position(); }
};

TEST_F(VehicleControllerTest, ThrottleDrivesForwardOnTheObjectsOwnBodyWithTheEngineHumming) {
  ObjectRef truck = add_truck({0, 0, 0});
  live();
  frames(60);  // settle on the springs
  ASSERT_NE(vc(truck)->dynamics(), nullptr);
  // The same Bullet body, not just an equal pose: with a second body the wheels would push one
  // thing while RigidBody moved another.
  EXPECT_EQ(vc(truck)->dynamics()->rigid_body(), truck.get()->get_component<RigidBody>()->bt_body());
  const Vec3 rest = pos(truck);
  EXPECT_NEAR(rest.y, 0, 0.1f) << "the origin settles on the ground";
  EXPECT_NEAR(rest.z, 0, 0.05f) << "a parked truck does not creep";
  ASSERT_TRUE(sound(truck));
  EXPECT_TRUE(sound(truck)->playing());
  EXPECT_EQ(sound(truck)->clip, "engine_hum");
  // With no throttle the volume is exactly idle_volume, not a point on the rev-based scale checked
  // further down.
  EXPECT_FLOAT_EQ(sound(truck)->volume, vc(truck)->idle_volume);

  vc(truck)->set_drive_input({.throttle = 1});
  frames(180);
  EXPECT_GT(pos(truck).z, 10) << "forward is +Z";
  EXPECT_NEAR(pos(truck).x, 0, 0.5f);
  EXPECT_GT(vc(truck)->speed_kmh(), 10);
  EXPECT_EQ(vc(truck)->gear(), 'D');
  const float rpm = vc(truck)->rpm01();
  EXPECT_GT(rpm, 0.2f);
  const VehicleController& c = *vc(truck);
  // Volume and pitch are linear in the revs: at rpm 0.5 the volume is midway between its limits
  // and the pitch is 0.8 + 0.4 = 1.2. The tight tolerance means the sound has to follow the revs
  // of the latest frame.
  EXPECT_NEAR(sound(truck)->volume, c.min_volume + (c.max_volume - c.min_volume) * rpm, 1e-4f);
  EXPECT_NEAR(sound(truck)->pitch, 0.8f + 0.8f * rpm, 1e-4f);
}

TEST_F(VehicleControllerTest, SwitchedOffItBrakesToAStopFallsSilentAndIgnoresInput) {
  ObjectRef truck = add_truck({0, 0, 0});
  live();
  frames(30);
  vc(truck)->set_drive_input({.throttle = 1});
  frames(120);
  vc(truck)->set_enabled(false);
  // No frame runs in between, so switching off must itself stop the sound and not leave that to a
  // later update.
  EXPECT_FALSE(sound(truck)->playing());
  vc(truck)->set_drive_input({.throttle = 1});  // a stale input must not drive it
  frames(240);
  // Sampled only after 240 frames of braking, so the next 120 measure creep and not stopping
  // distance.
  const Vec3 stopped = pos(truck);
  frames(120);
  EXPECT_NEAR(pos(truck).z, stopped.z, 0.02f);
  EXPECT_FALSE(sound(truck)->playing());
  vc(truck)->set_enabled(true);
  // Unlike the silence above, the hum's return is given one frame.
  frames(1);
  EXPECT_TRUE(sound(truck)->playing());
}

TEST_F(VehicleControllerTest, KinematicBodyIgnoresTheWheelsAndSettlesWhereItWasPutAfterwards) {
  ObjectRef truck = add_truck({0, 0, 0});
  live();
  frames(30);
  auto* rb = truck.get()->get_component<RigidBody>();
  rb->set_kinematic(true);
  // While the body is kinematic the transform is in charge, so the full throttle set next must not
  // shift it by even a millimetre.
  truck.get()->transform().set_position({5, 0, 20});
  vc(truck)->set_drive_input({.throttle = 1});
  frames(120);
  EXPECT_NEAR(pos(truck).x, 5, 1e-3f);
  EXPECT_NEAR(pos(truck).z, 20, 1e-3f);

  // Clear the throttle before the release, or the input still in force would drive the truck off
  // as soon as the body is dynamic again.
  vc(truck)->set_drive_input({});
  rb->set_kinematic(false);
  frames(120);
  EXPECT_NEAR(pos(truck).z, 20, 0.05f) << "back in the simulation at rest, held on its brakes";
  EXPECT_NEAR(pos(truck).y, 0, 0.1f);
  // Bullet puts bodies that lie still to sleep, and forces do not wake a sleeping one. The return
  // from kinematic must keep sleep disabled, or the throttle below would do nothing.
  EXPECT_EQ(rb->bt_body()->getActivationState(), DISABLE_DEACTIVATION);
  vc(truck)->set_drive_input({.throttle = 1});
  frames(120);
  EXPECT_GT(pos(truck).z, 24) << "and drives on from there";
}

TEST_F(VehicleControllerTest, TeleportWhileDrivingPutsItAtRestThere) {
  ObjectRef truck = add_truck({0, 0, 0});
  live();
  frames(30);
  vc(truck)->set_drive_input({.throttle = 1});
  frames(180);
  // The throttle is let go first, so movement after the jump could only come from speed kept from
  // the drive.
  vc(truck)->set_drive_input({});
  truck.get()->transform().set_position({-20, 0, -50});
  frames(120);
  EXPECT_NEAR(pos(truck).x, -20, 0.05f);
  EXPECT_NEAR(pos(truck).z, -50, 0.05f);
  EXPECT_NEAR(vc(truck)->speed_kmh(), 0, 0.1f);
}

TEST_F(VehicleControllerTest, UnknownPresetLeavesTheVehicleUndriven) {
  ObjectRef truck = add_truck({0, 0, 0}, "bulldozer");
  live();
  // Input and frames must pass harmlessly through a controller that has no dynamics behind it.
  vc(truck)->set_drive_input({.throttle = 1});
  frames(60);
  EXPECT_EQ(vc(truck)->dynamics(), nullptr);
}

// The same input log, fed frame by frame, drives two fresh scenes alike.
std::vector<Vec3> drive_log_run() {
  Engine e;
  // Declared after the engine, so it is destroyed before it.
  PhysicsWorld physics;
  set_log_quiet(true);
  physics.install(e);
  platform::vehicle::register_vehicle_types(e.types());
  ObjectRef ground = e.world().create("Ground");
  // The box is 1 high and centred at -0.5, which puts its top face at y = 0.
  ground.get()->transform().set_local_position({0, -0.5f, 0});
  ground.get()->add_component<BoxCollider>()->size = {200, 1, 400};
  ObjectRef truck = e.world().create("Loader");
  truck.get()->add_component<RigidBody>()->set_mass(12000);
  auto* box = truck.get()->add_component<BoxCollider>();
  box->size = {2.6f, 2.6f, 5.6f};
  box->center = {0, 1.6f, 0};
  auto* c = truck.get()->add_component<VehicleController>();
  c->preset = "wheel_loader";
  e.world().bring_to_life({ground, truck});
  std::vector<Vec3> trace;
  for (int i = 0; i < 600; ++i) {
    const float t = static_cast<float>(i) / 60;
    // The input depends on the frame index alone, not on elapsed time, so both runs get the same
    // log. Throttle flips to full reverse at i = 360, where t reaches 6.
    c->set_drive_input({.throttle = t < 6 ? 1.0f : -1.0f, .steer = std::sin(t)});
    e.frame(i % 7 == 0 ? 1.0 / 30 : 1.0 / 60);  // uneven frames, same fixed steps
    if (i % 20 == 0) trace.push_back(truck.get()->transform().position());
  }
  return trace;
}

TEST(VehicleControllerDeterminism, SameInputLogGivesTheSameDrive) {
  const std::vector<Vec3> a = drive_log_run();
  const std::vector<Vec3> b = drive_log_run();
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Compared without a tolerance: the same steps in the same order must give the same floats.
    EXPECT_EQ(a[i].x, b[i].x) << i;
    EXPECT_EQ(a[i].z, b[i].z) << i;
  }
  EXPECT_GT(std::abs(a.back().x) + std::abs(a.back().z), 5) << "it did drive";
}

}  // namespace

// The level holds the truck kinematic while the loader takes over: the player's
// input and the camera go to the loader, and back to the truck once it is let go.
TEST_F(VehicleControllerTest, DrivenVehicleSkipsOneTheLevelHoldsStill) {
  ObjectRef truck = add_truck({0, 0, 0});
  ObjectRef loader = add_truck({20, 0, 0}, "wheel_loader");
  live();
  frames(2);
  using platform::vehicle::driven_vehicle;
  // No frame runs between the changes below, so driven_vehicle has to judge the current state at
  // each call. With both vehicles free it picks the truck.
  EXPECT_EQ(driven_vehicle(e), vc(truck));
  truck.get()->get_component<RigidBody>()->set_kinematic(true);
  EXPECT_EQ(driven_vehicle(e), vc(loader));
  loader.get()->set_active(false);
  EXPECT_EQ(driven_vehicle(e), vc(truck)) << "held still, but the only one there is";
  truck.get()->get_component<RigidBody>()->set_kinematic(false);
  loader.get()->set_active(true);
  // Both are candidates again, and the choice returns to the truck although the loader was driven
  // in between.
  EXPECT_EQ(driven_vehicle(e), vc(truck));
}
