/*
 * Tests the vehicle dynamics directly on a Bullet world, without the engine. A Rig places a
 * vehicle of one kind, with its trailer if it has one, in a TestWorld; drive() then holds one
 * input for some seconds and can call back as it steps, which is how extremes and pose traces are
 * collected. Properties expected of all kinds are parameterised, while the rest pick the kinds
 * they need. Runs that must match start from fresh worlds and are compared byte by byte. The world
 * is declared before its rig, so the rig is destroyed first.
 */
#include "platform/vehicle/dynamics/VehicleDynamics.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tests/vehicle/TestWorld.h"

namespace platform::vehicle::testing {
namespace {

// Y component of the body's up axis, which is the cosine of its tilt: 1 upright, 0 on its side, -1
// upside down. Rolled by 90 degrees, qz is 0.707 and the result is 1 - 2 * 0.5 = 0. The 0.95 limit
// used below allows about 18 degrees.
float up_y(const Pose& p) { return 1 - 2 * (p.qx * p.qx + p.qz * p.qz); }

// Position of `p` in the frame of `frame` (inverse rotation of the offset).
Vec3 local(const Pose& frame, Vec3 p) {
  const btTransform t(btQuaternion(frame.qx, frame.qy, frame.qz, frame.qw), btVector3(frame.px, frame.py, frame.pz));
  const btVector3 l = t.inverse() * btVector3(p.x, p.y, p.z);
  return {l.x(), l.y(), l.z()};
}

// Holds no state: each test builds its own world and rig from the kind in GetParam().
class EachVehicle : public ::testing::TestWithParam<Kind> {};

TEST_P(EachVehicle, StaysParkedOnTenDegreeSlopeAndPullsAwayUphill) {
  for (float yaw : {0.0f, 90.0f, 180.0f}) {  // facing uphill, across, downhill
    SCOPED_TRACE("yaw " + std::to_string(yaw));
    TestWorld world(10);
    Rig rig(world, GetParam(), 0, 0, yaw);
    rig.drive({}, 2);  // drop onto the springs
    // The baseline is taken after the drop, so settling on the springs does not count as creep.
    const Pose settled = rig.vehicle.chassis_pose();
    // Without a trailer this is only a filler value and is not read.
    const Pose trailer_settled = rig.trailer ? rig.trailer->chassis_pose() : settled;
    rig.drive({}, 10);
    const float creep = distance(settled, rig.vehicle.chassis_pose());
    std::printf("    %s yaw %3.0f: creep %.4f m in 10 s\n", name_of(GetParam()).c_str(), yaw, creep);
    EXPECT_LT(creep, 0.05f);
    if (rig.trailer) {
      EXPECT_LT(distance(trailer_settled, rig.trailer->chassis_pose()), 0.05f);
    }
    EXPECT_TRUE(rig.vehicle.parked());
    EXPECT_EQ(rig.vehicle.gear(), 'N');

    if (yaw == 0) {  // the hold must let go when the driver asks
      rig.drive({1, 0, 0, false}, 4);
      const Pose climbed = rig.vehicle.chassis_pose();
      // Five metres along Z on a ten degree slope is a rise of about 0.88 m, so the 0.5 m asked
      // for below shows that it really climbed.
      EXPECT_GT(climbed.pz - settled.pz, 5.0f);
      EXPECT_GT(climbed.py - settled.py, 0.5f);
      EXPECT_FALSE(rig.vehicle.parked());
    }
  }
}

TEST_P(EachVehicle, ReachesGovernedTopSpeedWithRisingRevs) {
  TestWorld world;
  Rig rig(world, GetParam());
  rig.drive({}, 1);
  EXPECT_NEAR(rig.vehicle.engine_rpm(), 0.2f, 0.01f);
  float max_rpm = 0;
  // The peak is kept over the whole run, so revs that overshoot and fall back are caught as well.
  rig.drive({1, 0, 0, false}, 30, [&] { max_rpm = std::max(max_rpm, rig.vehicle.engine_rpm()); });
  const float top = rig.vehicle.tuning().top_speed_kmh;
  std::printf("    %s: %.2f km/h after 30 s (top %.0f)\n", name_of(GetParam()).c_str(), rig.vehicle.speed_kmh(), top);
  // The governor may leave the speed slightly short but hardly over: with a top of 50, anything
  // above 47.5 and up to 50.5 passes.
  EXPECT_GT(rig.vehicle.speed_kmh(), top - 2.5f);
  EXPECT_LE(rig.vehicle.speed_kmh(), top + 0.5f);
  EXPECT_EQ(rig.vehicle.gear(), 'D');
  EXPECT_GT(rig.vehicle.engine_rpm(), 0.8f);
  EXPECT_LE(max_rpm, 1.0f);
}

TEST_P(EachVehicle, SteeringLockShrinksWithSpeedAndTurnsRightWithoutTipping) {
  TestWorld world;
  Rig rig(world, GetParam());
  const VehicleTuning& t = rig.vehicle.tuning();
  const float standstill_lock = t.max_steer_standstill_deg * kDeg;

  // At a standstill, with time for the wheels to swing over, the full lock must be reached on both
  // sides.
  rig.drive({0, 0, 1, false}, 2);
  EXPECT_NEAR(rig.vehicle.steer_angle_rad(), standstill_lock, 1e-4f);
  rig.drive({0, 0, -1, false}, 2);
  EXPECT_NEAR(rig.vehicle.steer_angle_rad(), -standstill_lock, 1e-4f);

  rig.drive({1, 0, 0, false}, 15);
  // An assertion, because the smaller lock measured next means nothing unless the vehicle is fast.
  ASSERT_GT(rig.vehicle.speed_kmh(), 0.8f * t.top_speed_kmh);
  const float yaw_before = rig.vehicle.chassis_pose().yaw();
  float min_up = 1;
  std::size_t min_wheels = rig.vehicle.wheel_count();
  // Minima over all the steps, because a brief lean or a lifted wheel could be over by the end of
  // the turn.
  rig.drive({1, 0, 1, false}, 5, [&] {
    min_up = std::min(min_up, up_y(rig.vehicle.chassis_pose()));
    min_wheels = std::min<std::size_t>(min_wheels, rig.vehicle.wheels_on_ground());
  });
  EXPECT_LT(rig.vehicle.steer_angle_rad(), 0.5f * standstill_lock);
  // With the steering held over, the angle should sit at the limit for the current speed.
  EXPECT_NEAR(rig.vehicle.steer_angle_rad(), rig.vehicle.max_steer_angle_rad(), 1e-3f);
  // Positive steer turns towards +X: the heading's yaw grows.
  const float turned = std::remainder(rig.vehicle.chassis_pose().yaw() - yaw_before, 2 * std::numbers::pi_v<float>);
  // The remainder folds the difference across the seam of the circle: from 3.0 to -3.0 reads as
  // +0.28, not -6. A turn of more than half a circle would come out negative and fail.
  EXPECT_GT(turned, 0.5f);
  EXPECT_GT(min_up, 0.95f);
  // At most one wheel may be off the ground at any step: with six wheels, five in contact still
  // pass.
  EXPECT_GE(min_wheels + 1, rig.vehicle.wheel_count());
}

TEST_P(EachVehicle, SettlesOnItsSpringsAndReportsWheelPoses) {
  TestWorld world;
  // Placed off the origin and turned by 30 degrees, so a wheel pose given in the wrong frame would
  // not match by chance.
  Rig rig(world, GetParam(), 3, -2, 30);
  std::vector<float> heights;
  rig.drive({}, 3, [&] { heights.push_back(rig.vehicle.chassis_pose().py); });
  const float rest = heights.back();
  float wobble = 0;  // after the first second on the springs
  for (std::size_t i = kStepsPerSecond; i < heights.size(); ++i) wobble = std::max(wobble, std::abs(heights[i] - rest));
  EXPECT_LT(wobble, 0.01f);

  const Pose chassis = rig.vehicle.chassis_pose();
  const ChassisTuning& c = rig.vehicle.tuning().chassis;
  const std::vector<Pose> wheels = rig.vehicle.wheel_poses();
  ASSERT_EQ(wheels.size(), c.wheels.size());
  for (std::size_t i = 0; i < wheels.size(); ++i) {
    SCOPED_TRACE("wheel " + std::to_string(i));
    EXPECT_NEAR(wheels[i].py, c.wheel_radius, 0.03f);  // touching the ground
    // Taken back into the chassis frame, where the tuning gives its mounts.
    const Vec3 in_chassis = local(chassis, wheels[i].position());
    EXPECT_NEAR(in_chassis.x, c.wheels[i].position.x, 0.01f);
    EXPECT_NEAR(in_chassis.z, c.wheels[i].position.z, 0.01f);
    // The wheel hangs below its mount by a length that depends on the load, so height is only
    // bounded here.
    EXPECT_LT(in_chassis.y, c.wheels[i].position.y);
    // Unsteered and barely rolled: the wheel is oriented like the chassis.
    const float dot = wheels[i].qw * chassis.qw + wheels[i].qx * chassis.qx + wheels[i].qy * chassis.qy +
                      wheels[i].qz * chassis.qz;
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot product
    // of 0.999 is an angle of about 5 degrees.
    EXPECT_GT(std::abs(dot), 0.999f);
  }
  if (rig.trailer) {
    for (std::size_t i = 0; i < rig.trailer->wheel_count(); ++i)
      EXPECT_NEAR(rig.trailer->wheel_pose(i).py, rig.trailer->tuning().chassis.wheel_radius, 0.03f);
  }
}

INSTANTIATE_TEST_SUITE_P(Vehicles, EachVehicle, ::testing::ValuesIn(kAllKinds),
                         [](const auto& info) { return name_of(info.param); });

// What a vehicle carries (a boom, a dump body) is read against the world, so a
// parked vehicle must not keep rocking on its springs. (A rig with a trailer
// still gives a little to its hitch.)
TEST(VehicleDynamics, ParkedAttitudeStandsStillOnceSettled) {
  for (Kind kind : {Kind::DumpTruck, Kind::WheelLoader}) {
    for (float slope : {0.0f, 10.0f}) {
      SCOPED_TRACE(name_of(kind) + " on slope " + std::to_string(slope));
      TestWorld world(slope);
      Rig rig(world, kind, 0, 0, 30);
      rig.drive({}, 3);
      const Pose settled = rig.vehicle.chassis_pose();
      const btQuaternion q0(settled.qx, settled.qy, settled.qz, settled.qw);
      float turned = 0;
      rig.drive({}, 10, [&] {
        const Pose p = rig.vehicle.chassis_pose();
        // Keeps the largest angle from the settled attitude, in degrees, so rocking that swings
        // back to where it began still shows.
        turned = std::max(turned, btQuaternion(p.qx, p.qy, p.qz, p.qw).angleShortestPath(q0) / kDeg);
      });
      EXPECT_LT(turned, 0.001f);
      EXPECT_TRUE(rig.vehicle.parked());
    }
  }
}

TEST(VehicleDynamics, ThrottleBackBrakesFirstThenReverses) {
  TestWorld world;
  Rig rig(world, Kind::DumpTruck);
  VehicleDynamics& v = rig.vehicle;
  rig.drive({1, 0, 0, false}, 4);
  ASSERT_GT(v.speed_kmh(), 20);
  const Pose start = v.chassis_pose();

  // Pulling back while rolling forward is a brake, not a gear change.
  float previous = v.speed_kmh();
  bool slowing = true;
  int braking_steps = 0;
  // Stops a little above standstill, since each slice must still be in D and the gear may change
  // once the vehicle has stopped. The limit on slices ends the loop if the speed never falls, so
  // the test fails instead of hanging.
  while (v.speed_kmh() > 1.5f && braking_steps < 10 * kStepsPerSecond) {
    rig.drive({-1, 0, 0, false}, 0.02f);
    // Once false it stays false: a single slice that gains speed or leaves D fails the test.
    slowing = slowing && v.speed_kmh() < previous && v.gear() == 'D';
    previous = v.speed_kmh();
    ++braking_steps;
  }
  EXPECT_TRUE(slowing);
  EXPECT_LT(distance(start, v.chassis_pose()), 25.0f);

  rig.drive({-1, 0, 0, false}, 6);
  EXPECT_EQ(v.gear(), 'R');
  // Speed is negative in reverse. With a reverse top of 10 the accepted range is from -10.5 to
  // just above -8, exclusive.
  EXPECT_LT(v.speed_kmh(), -0.8f * v.tuning().reverse_top_speed_kmh);
  EXPECT_GE(v.speed_kmh(), -v.tuning().reverse_top_speed_kmh - 0.5f);
  // Measured in the frame of the starting pose, so negative z is behind it whatever the heading.
  // The reversing must first make up the distance rolled while braking.
  const Vec3 moved = local(start, v.chassis_pose().position());
  EXPECT_LT(moved.z, -5.0f);  // went back behind where braking began

  // And throttle forward while reversing brakes before it selects D.
  rig.drive({1, 0, 0, false}, 0.1f);
  // A tenth of a second is too short to stop, so the vehicle must still be rolling back in R.
  EXPECT_EQ(v.gear(), 'R');
  EXPECT_LT(v.speed_kmh(), 0);
  rig.drive({1, 0, 0, false}, 3);
  EXPECT_EQ(v.gear(), 'D');
  EXPECT_GT(v.speed_kmh(), 3);

  rig.drive({}, 0.02f);
  EXPECT_FALSE(v.parked());  // rolling on, no brake applied by letting go
  rig.drive({0, 1, 0, false}, 4);
  EXPECT_TRUE(v.parked());
  EXPECT_EQ(v.gear(), 'N');
  EXPECT_NEAR(v.speed_kmh(), 0, 0.5f);
}

TEST(VehicleDynamics, BrakeAndHandbrakeStopFromSpeed) {
  struct Case {
    const char* name;
    DriveInput input;
    float max_distance;
  };
  // The fields are throttle, brake, steer and handbrake. The handbrake is allowed more than twice
  // the distance of the brake.
  for (const Case& c : {Case{"brake", {0, 1, 0, false}, 20}, Case{"handbrake", {0, 0, 0, true}, 45}}) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    Rig rig(world, Kind::DumpTruck);
    rig.drive({1, 0, 0, false}, 20);
    ASSERT_GT(rig.vehicle.speed_kmh(), 40);
    const Pose start = rig.vehicle.chassis_pose();
    rig.drive(c.input, 8);
    // Being parked shows that the distance below covers the complete stop and not just part of it.
    EXPECT_TRUE(rig.vehicle.parked());
    EXPECT_LT(distance(start, rig.vehicle.chassis_pose()), c.max_distance);
    EXPECT_GT(up_y(rig.vehicle.chassis_pose()), 0.99f);
  }
}

// A scripted drive of the trailer rig, recording tractor and trailer poses.
std::vector<Pose> scripted_drive() {
  TestWorld world;
  Rig rig(world, Kind::TrailerTruck);
  // The fixed seed gives both runs the same sequence of draws. The order of the draws matters:
  // moving or adding one changes all later inputs.
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Pose> poses;
  for (int segment = 0; segment < 40; ++segment) {
    DriveInput input;
    // Segments 7, 15, 23, 31 and 39 pull fully back and skip the draw, so the script mixes braking
    // and reversing into the forward driving.
    input.throttle = segment % 8 == 7 ? -1.0f : unit(random);
    input.brake = unit(random) > 0.8f ? 0.5f : 0.0f;
    input.steer = 2 * unit(random) - 1;
    input.handbrake = unit(random) > 0.95f;
    rig.drive(input, 0.5f, [&] {
      // Tractor and trailer alternate, so even indices are the tractor and the last tractor pose
      // is at size() - 2.
      poses.push_back(rig.vehicle.chassis_pose());
      poses.push_back(rig.trailer->chassis_pose());
    });
  }
  return poses;
}

TEST(VehicleDynamics, SameInputsGiveBitIdenticalMotion) {
  const std::vector<Pose> first = scripted_drive();
  const std::vector<Pose> second = scripted_drive();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_GT(distance(first.front(), first[first.size() - 2]), 5.0f);  // it went somewhere
  // Compares bits and not values, so even 0.0 against -0.0 counts as a difference.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Pose)), 0);
}

// Poses at every physics tick for steady inputs, with the world stepped in
// frames of `substeps(frame)` fixed ticks each.
std::vector<Pose> ticks_of_steady_drive(const std::function<int(int)>& substeps) {
  // Bullet takes a plain function pointer as its tick callback, so the lambda cannot capture. This
  // record reaches it through the world's user info and must outlive the stepping.
  struct Recorder {
    VehicleDynamics* vehicle;
    std::vector<Pose> poses;
  };
  TestWorld world;
  Rig rig(world, Kind::DumpTruck);
  Recorder recorder{&rig.vehicle, {}};
  world.world.setInternalTickCallback(
      [](btDynamicsWorld* w, btScalar) {
        auto* r = static_cast<Recorder*>(w->getWorldUserInfo());
        r->poses.push_back(r->vehicle->chassis_pose());
      },
      &recorder);
  // Runs until there are enough ticks, not for a set number of frames. The last frame may
  // overshoot, and the resize below cuts each trace to the same 400 poses.
  for (int frame = 0; recorder.poses.size() < 400; ++frame) {
    // Called once per frame however many ticks follow, so nothing in it may make the motion depend
    // on the frame count.
    rig.vehicle.step_inputs({0.8f, 0, 0.4f, false});
    const int n = substeps(frame);
    // The limit of n + 1 leaves room for an extra tick if rounding in Bullet's time accumulator
    // carries one over; Bullet drops time beyond the limit.
    world.world.stepSimulation(n * kStep, n + 1, kStep);
  }
  recorder.poses.resize(400);
  return recorder.poses;
}

TEST(VehicleDynamics, MotionDoesNotDependOnFrameLength) {
  const std::vector<Pose> fixed = ticks_of_steady_drive([](int) { return 1; });
  // Frames of 1, 2, 3, 1, 2, 3 ticks and so on, against one tick per frame above.
  const std::vector<Pose> uneven = ticks_of_steady_drive([](int frame) { return 1 + frame % 3; });
  EXPECT_GT(distance(fixed.front(), fixed.back()), 5.0f);
  EXPECT_EQ(std::memcmp(fixed.data(), uneven.data(), fixed.size() * sizeof(Pose)), 0);
}

TEST(VehicleDynamics, TeleportLeavesVehicleAtRestWithTrailerBehind) {
  TestWorld world;
  Rig rig(world, Kind::TrailerTruck);
  // Leaves the rig moving and turning, so the teleport has speed, steering and a bent hitch to
  // clear.
  rig.drive({1, 0, 0.7f, false}, 6);
  const Pose target = world.spawn(rig.vehicle.tuning(), 30, -20, 90);
  rig.vehicle.teleport(target);

  // Read before any step is run: the teleport must take effect at once.
  const Pose now = rig.vehicle.chassis_pose();
  EXPECT_NEAR(now.px, target.px, 1e-4f);
  EXPECT_NEAR(now.py, target.py, 1e-4f);
  EXPECT_NEAR(now.pz, target.pz, 1e-4f);
  EXPECT_NEAR(now.yaw(), target.yaw(), 1e-4f);
  // Exactly zero, so the motion is cleared and not merely damped.
  EXPECT_EQ(rig.vehicle.speed_kmh(), 0);
  EXPECT_EQ(rig.vehicle.rigid_body()->getAngularVelocity().length(), 0);
  EXPECT_EQ(rig.vehicle.gear(), 'N');
  EXPECT_EQ(rig.vehicle.steer_angle_rad(), 0);
  // The trailer has to come along, coupled and in line, or the hitch would yank the rig on the
  // next step.
  EXPECT_LT(rig.trailer->hitch_gap(), 1e-3f);
  EXPECT_NEAR(rig.trailer->hitch_angle_rad(), 0, 1e-4f);

  rig.drive({}, 2);  // drops onto its springs where it was put
  const Pose settled = rig.vehicle.chassis_pose();
  EXPECT_LT(std::hypot(settled.px - target.px, settled.pz - target.pz), 0.02f);
  EXPECT_LT(std::abs(settled.py - target.py), 0.3f);
  EXPECT_NEAR(rig.trailer->hitch_angle_rad(), 0, 0.01f);
}

TEST(VehicleDynamics, KinematicBodyIsLeftToTheEngine) {
  TestWorld world;
  Rig rig(world, Kind::WheelLoader);
  rig.drive({}, 1);
  btRigidBody* body = rig.vehicle.rigid_body();
  body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  const Pose placed = rig.vehicle.chassis_pose();
  // Steps with full throttle and lock; the distance must be exactly zero, so no wheel force may
  // reach the body.
  rig.drive({1, 0, 1, false}, 2);
  EXPECT_EQ(distance(placed, rig.vehicle.chassis_pose()), 0);

  body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  // Only the flag has changed back, and the vehicle must pick up driving without being set up
  // again.
  rig.drive({1, 0, 0, false}, 2);
  EXPECT_GT(distance(placed, rig.vehicle.chassis_pose()), 2.0f);
}

TEST(VehicleDynamics, RejectsBadSetup) {
  TestWorld world;
  // Counted first, to show at the end that the failed constructors took out whatever they had
  // added.
  const int objects = world.world.getNumCollisionObjects();
  // Each entry breaks one thing in an otherwise valid dump truck, so the exception can be put down
  // to it. NaN has its own case because it slips past a plain test for mass <= 0.
  const std::pair<const char*, std::function<void(VehicleTuning&)>> broken[] = {
      {"zero mass", [](VehicleTuning& t) { t.chassis.mass = 0; }},
      {"NaN mass", [](VehicleTuning& t) { t.chassis.mass = std::numeric_limits<float>::quiet_NaN(); }},
      {"flat chassis", [](VehicleTuning& t) { t.chassis.half_extents.y = 0; }},
      {"two wheels", [](VehicleTuning& t) { t.chassis.wheels.resize(2); }},
      {"no driven wheel", [](VehicleTuning& t) { for (auto& w : t.chassis.wheels) w.driven = false; }},
      {"no steering", [](VehicleTuning& t) { for (auto& w : t.chassis.wheels) w.steer = 0; }},
      {"travel beyond rest", [](VehicleTuning& t) { t.chassis.suspension.max_travel = 1; }},
      {"negative brake", [](VehicleTuning& t) { t.chassis.max_brake_force = -1; }},
      {"more lock at speed", [](VehicleTuning& t) { t.max_steer_at_speed_deg = 60; }},
      {"no top speed", [](VehicleTuning& t) { t.top_speed_kmh = 0; }},
  };
  for (const auto& [name, breaks] : broken) {
    SCOPED_TRACE(name);
    VehicleTuning t = dump_truck();
    breaks(t);
    EXPECT_THROW(VehicleDynamics(&world.world, t, world.spawn(t, 0, 0)), std::invalid_argument);
  }
  EXPECT_THROW(VehicleDynamics(nullptr, dump_truck()), std::invalid_argument);
  const Pose nan_pose{std::numeric_limits<float>::quiet_NaN(), 0, 0};
  EXPECT_THROW(VehicleDynamics(&world.world, dump_truck(), nan_pose), std::invalid_argument);
  // A quaternion of all zeros has no length and cannot be normalised into a rotation.
  const Pose no_rotation{0, 3, 0, 0, 0, 0, 0};
  EXPECT_THROW(VehicleDynamics(&world.world, dump_truck(), no_rotation), std::invalid_argument);
  EXPECT_EQ(world.world.getNumCollisionObjects(), objects);  // nothing left behind in the world
}

TEST(VehicleDynamics, ClampsWildInput) {
  auto run = [](const DriveInput& input) {
    TestWorld world;
    Rig rig(world, Kind::DumpTruck);
    rig.drive(input, 2);
    return rig.vehicle.chassis_pose();
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each value is out of range and should be cut to its nearest limit: 7 to 1, -3 to 0 and 9 to 1,
  // which gives the input of the next run.
  const Pose clamped = run({7, -3, 9, false});
  const Pose full = run({1, 0, 1, false});
  EXPECT_EQ(std::memcmp(&clamped, &full, sizeof(Pose)), 0);
  // NaN compares false with both limits, so ordinary clamping lets it through. It must count as
  // zero here, the same as no input.
  const Pose garbage = run({nan, nan, nan, false});
  const Pose idle = run({});
  EXPECT_EQ(std::memcmp(&garbage, &idle, sizeof(Pose)), 0);
}

}  // namespace
}  // namespace platform::vehicle::testing
