/*
 * Runs a tractor and its flatbed trailer on flat Bullet ground and checks the hitch in turns, in
 * reverse, under braking, after the trailer is displaced and when the tractor goes away. Rig hands
 * the input to the vehicle before each 0.02 s world step and calls the test's lambda after it, so
 * peak angles and gaps cover every step, not just the end state. The world is declared first in
 * each test, so it is destroyed after the vehicles and trailers built in it.
 */
#include "platform/vehicle/dynamics/Trailer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/vehicle/TestWorld.h"

namespace platform::vehicle::testing {
namespace {

TEST(Trailer, SwingsOutInATurnAndStraightensBehind) {
  TestWorld world;
  Rig rig(world, Kind::TrailerTruck);
  Trailer& trailer = *rig.trailer;
  float max_gap = 0;
  // Shared by all four drives, so the limit at the end holds for the worst of 1500 steps (4 + 6 +
  // 8 + 12 s at 50 a second).
  auto watch_gap = [&] { max_gap = std::max(max_gap, trailer.hitch_gap()); };

  rig.drive({0.4f, 0, 0, false}, 4, watch_gap);
  EXPECT_NEAR(trailer.hitch_angle_rad(), 0, 0.5f * kDeg);
  EXPECT_GT(trailer.speed_kmh(), 10);  // pulled along, not dragged sideways

  // Right turn: the tractor ends up pointing right of the trailer.
  float max_angle = 0;
  rig.drive({0.3f, 0, 1, false}, 6, [&] {
    watch_gap();
    max_angle = std::max(max_angle, trailer.hitch_angle_rad());
  });
  EXPECT_GT(max_angle, 20 * kDeg);
  EXPECT_LT(max_angle, trailer.tuning().max_hitch_yaw_deg * kDeg);
  rig.drive({0.3f, 0, -1, false}, 8, watch_gap);
  // Read at the end of the turn, not as a peak: the angle was above +20 degrees in the right turn
  // and has to cross zero first.
  EXPECT_LT(trailer.hitch_angle_rad(), -20 * kDeg);

  rig.drive({0.4f, 0, 0, false}, 12, watch_gap);
  EXPECT_NEAR(trailer.hitch_angle_rad(), 0, 3 * kDeg);
  EXPECT_LT(max_gap, 0.02f);
}

TEST(Trailer, JackKnifesUpToItsStopWhenReversingOnLock) {
  TestWorld world;
  Rig rig(world, Kind::TrailerTruck);
  float max_angle = 0, max_gap = 0;
  rig.drive({-1, 0, 0.6f, false}, 8, [&] {
    max_angle = std::max(max_angle, std::abs(rig.trailer->hitch_angle_rad()));
    max_gap = std::max(max_gap, rig.trailer->hitch_gap());
  });
  EXPECT_LT(rig.vehicle.speed_kmh(), -3);
  EXPECT_GT(max_angle, 60 * kDeg);
  // The stop may give by up to 3 degrees while the tractor pushes against it.
  EXPECT_LT(max_angle, (rig.trailer->tuning().max_hitch_yaw_deg + 3) * kDeg);
  EXPECT_LT(max_gap, 0.05f);
}

TEST(Trailer, BrakesWithTheTractorAndStaysStraight) {
  TestWorld world;
  Rig rig(world, Kind::TrailerTruck);
  rig.drive({1, 0, 0, false}, 12);
  // The 18 m limit below rests on this speed: from 40 km/h (11.1 m/s), braking at a third of g
  // takes about 18.9 m, so passing needs the trailer's brakes too.
  ASSERT_GT(rig.vehicle.speed_kmh(), 40);
  const Pose start = rig.vehicle.chassis_pose();
  float max_angle = 0;
  rig.drive({0, 1, 0, false}, 6, [&] { max_angle = std::max(max_angle, std::abs(rig.trailer->hitch_angle_rad())); });
  EXPECT_LT(max_angle, 2 * kDeg);
  // The tractor's brakes alone could slow the whole rig at only a third of g.
  EXPECT_LT(distance(start, rig.vehicle.chassis_pose()), 18);
  EXPECT_TRUE(rig.vehicle.parked());
  EXPECT_NEAR(rig.trailer->speed_kmh(), 0, 0.5f);
}

TEST(Trailer, NeedsAFreeHitch) {
  TestWorld world;
  VehicleDynamics dump(&world.world, dump_truck(), world.spawn(dump_truck(), 0, 0));
  EXPECT_THROW(Trailer(&world.world, dump, flatbed_trailer()), std::invalid_argument);

  Rig rig(world, Kind::TrailerTruck, 20, 0);
  EXPECT_THROW(Trailer(&world.world, rig.vehicle, flatbed_trailer()), std::invalid_argument);
  TrailerTuning broken = flatbed_trailer();
  broken.max_hitch_yaw_deg = 0;
  // Free the hitch first, or the next throw could come from the occupied hitch instead of the zero
  // yaw limit.
  rig.trailer.reset();
  EXPECT_THROW(Trailer(&world.world, rig.vehicle, broken), std::invalid_argument);
  rig.trailer.emplace(&world.world, rig.vehicle, flatbed_trailer());  // the hitch is free again
  EXPECT_TRUE(rig.trailer->hitched());
}

TEST(Trailer, PutElsewhereWhileHitchedItGoesBackBehindItsTractor) {
  TestWorld world;
  Rig rig(world, Kind::TrailerTruck);
  rig.drive({0.3f, 0, 0.8f, false}, 4);
  btRigidBody* body = rig.trailer->rigid_body();
  body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(30, 3, 30)));
  // A duration of kStep rounds to exactly one step (0.02 * 50), so the trailer has to be back at
  // once.
  rig.drive({0, 1, 0, false}, kStep);
  EXPECT_NEAR(rig.trailer->hitch_angle_rad(), 0, 0.5f * kDeg) << "straight behind the tractor";
  EXPECT_LT(rig.trailer->hitch_gap(), 0.02f);
  float max_gap = 0;
  rig.drive({0, 1, 0, false}, 2, [&] { max_gap = std::max(max_gap, rig.trailer->hitch_gap()); });
  EXPECT_LT(max_gap, 0.05f);
}

TEST(Trailer, OutlivingItsTractorUnhitchesAndParks) {
  TestWorld world;
  // Not a Rig, whose trailer is destroyed before its vehicle; the pointer lets the tractor go
  // first.
  auto tractor = std::make_unique<VehicleDynamics>(&world.world, trailer_truck(), world.spawn(trailer_truck(), 0, 0));
  Trailer trailer(&world.world, *tractor, flatbed_trailer());
  for (int i = 0; i < 2 * kStepsPerSecond; ++i) {
    tractor->step_inputs({0.5f, 0, 0, false});
    world.step();
  }
  tractor.reset();
  EXPECT_FALSE(trailer.hitched());
  EXPECT_EQ(world.world.getNumConstraints(), 0);
  for (int i = 0; i < 6 * kStepsPerSecond; ++i) world.step();
  const Pose before = trailer.chassis_pose();
  for (int i = 0; i < 2 * kStepsPerSecond; ++i) world.step();
  EXPECT_LT(distance(before, trailer.chassis_pose()), 0.05f);  // dropped on its nose and stays put
}

}  // namespace
}  // namespace platform::vehicle::testing
