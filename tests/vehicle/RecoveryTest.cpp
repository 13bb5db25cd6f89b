// Recovery on an engine yard: a truck thrown on its side or roof is put back
// on its wheels where it lay, keeping its heading, and drives on; an upright
// truck is left alone; the button shows only while the truck is over.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "platform/vehicle/Recovery.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"
#include "tests/vehicle/EngineYard.h"

using namespace engine;
using platform::vehicle::Recovery;

namespace {

class RecoveryTest : public ::testing::Test, protected platform::vehicle::testing::EngineYard {
 protected:
  RecoveryTest() {
    truck = add_truck({10, 0, 20});
    button = e.world().create("RecoverButton");
    ObjectRef holder = e.world().create("Recovery");
    recovery = holder.get()->add_component<Recovery>();
    recovery->button = button;
    pending.push_back(button);
    pending.push_back(holder);
    live();
    frames(30);
  }
  // Lays the truck down with the given roll (180: on its roof; a truck on its side
  // rolls back by itself on flat ground).
  void throw_over(float roll_degrees, float yaw_degrees = 40) {
    truck.get()->transform().set_euler({0, yaw_degrees, roll_degrees});
    truck.get()->transform().set_position({10, 3.2f, 20});
    frames(90);
  }
  Transform& t() { return truck.get()->transform(); }

  ObjectRef truck, button;
  Recovery* recovery = nullptr;
};

TEST_F(RecoveryTest, UprightTruckIsLeftAloneAndTheButtonHidden) {
  Vec3 before = t().position();
  EXPECT_FALSE(recovery->put_back());
  frames(2);
  EXPECT_NEAR(t().position().x, before.x, 1e-3);
  EXPECT_NEAR(t().position().z, before.z, 1e-3);
  EXPECT_FALSE(button.get()->active_self());
}

TEST_F(RecoveryTest, TruckOnItsSideOrRoofIsPutBackOnItsWheelsAndDrivesOn) {
  for (float roll : {150.0f, 180.0f, -160.0f}) {
    SCOPED_TRACE(roll);
    throw_over(roll);
    ASSERT_TRUE(recovery->tipped_over(*vc(truck))) << "the truck should lie over after the throw";
    frames(1);
    EXPECT_TRUE(button.get()->active_self());
    Vec3 lay = t().position();

    ASSERT_TRUE(recovery->put_back());
    frames(60);
    EXPECT_GT(t().up().y, 0.98f);
    EXPECT_NEAR(t().yaw(), 40, 2);
    EXPECT_LT(std::hypot(t().position().x - lay.x, t().position().z - lay.z), 0.5);
    EXPECT_NEAR(t().position().y, 0, 0.3) << "on the ground, not dropped from the sky";
    EXPECT_EQ(vc(truck)->dynamics()->wheels_on_ground(), 6);
    EXPECT_FALSE(button.get()->active_self());
  }
  Vec3 start = t().position();
  vc(truck)->set_drive_input({.throttle = 1});
  frames(120);
  EXPECT_GT(std::hypot(t().position().x - start.x, t().position().z - start.z), 3) << "it drives on";
}

TEST_F(RecoveryTest, KinematicTruckHeldByTheLevelIsNotMoved) {
  throw_over(180);
  truck.get()->get_component<RigidBody>()->set_kinematic(true);
  EXPECT_FALSE(recovery->put_back());
}

}  // namespace
