/*
 * Drives vehicles with steer_towards in a simulated world and checks where they end up, whether
 * they selected reverse and how well a trailer stayed hitched. The tests that drive share
 * drive_to, which turns a bearing and distance into a fixed world point, then feeds the
 * autopilot's inputs to the vehicle before each world step. It checks the final stop itself and
 * returns an Outcome for the caller's own checks. The last test only passes bad arguments.
 */
#include "platform/vehicle/dynamics/Autopilot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>

#include "tests/vehicle/TestWorld.h"

namespace platform::vehicle::testing {
namespace {

constexpr float kArrive = 2.5f;

struct Outcome {
  float arrival_s = -1;     // -1: never got there
  bool reversed = false;    // selected R on the way
  float max_hitch_gap = 0;
};

// Lets the autopilot drive to a point `distance` away at `bearing_deg` from the
// vehicle's heading (positive right), for at most `limit_s` of game time.
Outcome drive_to(Rig& rig, float bearing_deg, float distance, float limit_s) {
  const Pose start = rig.vehicle.chassis_pose();
  // Yaw 0 faces +Z and positive angles turn towards +X, hence sine for x and cosine for z. From
  // yaw 0, bearing -90 and distance 40 put the target 40 to the -X side.
  const float heading = start.yaw() + bearing_deg * kDeg;
  const float tx = start.px + distance * std::sin(heading), tz = start.pz + distance * std::cos(heading);
  Outcome out;
  for (int i = 0; i < limit_s * kStepsPerSecond && out.arrival_s < 0; ++i) {
    rig.vehicle.step_inputs(steer_towards(rig.vehicle, tx, tz, kArrive));
    rig.world.step();
    const Pose p = rig.vehicle.chassis_pose();
    // The step has already run, so i + 1 steps have passed. Arrival on the first step therefore
    // gives a time above 0, distinct from the -1 of a failed run.
    if (std::hypot(p.px - tx, p.pz - tz) < kArrive) out.arrival_s = static_cast<float>(i + 1) / kStepsPerSecond;
    // Latched, so a brief spell in reverse still counts after the vehicle shifts forward again.
    out.reversed = out.reversed || rig.vehicle.gear() == 'R';
    if (rig.trailer) out.max_hitch_gap = std::max(out.max_hitch_gap, rig.trailer->hitch_gap());
  }
  // Once there it stops and stays.
  for (int i = 0; i < 5 * kStepsPerSecond; ++i) {
    rig.vehicle.step_inputs(steer_towards(rig.vehicle, tx, tz, kArrive));
    rig.world.step();
  }
  const Pose p = rig.vehicle.chassis_pose();
  // These checks don't abort, so the caller still receives the outcome and can judge it.
  EXPECT_LT(std::hypot(p.px - tx, p.pz - tz), kArrive);
  EXPECT_TRUE(rig.vehicle.parked());
  return out;
}

class ReachesPoint : public ::testing::TestWithParam<std::tuple<Kind, float>> {};

TEST_P(ReachesPoint, FortyMetresAwayWithinAMinute) {
  const auto [kind, bearing] = GetParam();
  TestWorld world;
  Rig rig(world, kind, -5, 8, 20);
  rig.drive({}, 1);
  const Outcome out = drive_to(rig, bearing, 40, 60);
  std::printf("    %s at %+.0f deg: %.2f s\n", name_of(kind).c_str(), bearing, out.arrival_s);
  // Needed before the upper limit, since -1 for a run that never arrived would pass as less than
  // 60.
  ASSERT_GT(out.arrival_s, 0);
  EXPECT_LT(out.arrival_s, 60);
  EXPECT_FALSE(out.reversed);
  if (rig.trailer) {
    EXPECT_LT(out.max_hitch_gap, 0.05f);
    // The trailer came along, behind the tractor.
    EXPECT_LT(distance(rig.trailer->chassis_pose(), rig.vehicle.chassis_pose()), 12);
    EXPECT_LT(std::abs(rig.trailer->hitch_angle_rad()), 45 * kDeg);
  }
}

INSTANTIATE_TEST_SUITE_P(Vehicles, ReachesPoint,
                         ::testing::Combine(::testing::ValuesIn(kAllKinds), ::testing::Values(0.0f, 45.0f, -90.0f)),
                         [](const auto& info) {
                           // Test names can't hold a minus sign, so the side becomes a word: -90
                           // gives "_Left90" and 0 gives "_Right0".
                           const float bearing = std::get<1>(info.param);
                           return name_of(std::get<0>(info.param)) + (bearing < 0 ? "_Left" : "_Right") +
                                  std::to_string(static_cast<int>(std::abs(bearing)));
                         });

class EachVehicleAutopilot : public ::testing::TestWithParam<Kind> {};

TEST_P(EachVehicleAutopilot, BacksUpToATargetCloseBehind) {
  TestWorld world;
  Rig rig(world, GetParam());
  rig.drive({}, 1);
  // At 175 degrees the point lies about 12 behind and 1 to the right, so the vehicle must steer a
  // little while reversing.
  const Outcome out = drive_to(rig, 175, 12, 30);
  ASSERT_GT(out.arrival_s, 0);
  EXPECT_TRUE(out.reversed);
}

INSTANTIATE_TEST_SUITE_P(Vehicles, EachVehicleAutopilot, ::testing::ValuesIn(kAllKinds),
                         [](const auto& info) { return name_of(info.param); });

TEST(Autopilot, TurnsRoundForATargetFarBehind) {
  TestWorld world;
  Rig rig(world, Kind::DumpTruck);
  rig.drive({}, 1);
  // Unlike the close target at 12, one 40 behind must be reached without selecting reverse.
  const Outcome out = drive_to(rig, 180, 40, 60);
  ASSERT_GT(out.arrival_s, 0);
  EXPECT_FALSE(out.reversed);
}

TEST(Autopilot, RejectsBadTargets) {
  TestWorld world;
  Rig rig(world, Kind::WheelLoader);
  // Each call below spoils a single argument, so one check can't hide the lack of another.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_THROW(steer_towards(rig.vehicle, nan, 0, 1), std::invalid_argument);
  EXPECT_THROW(steer_towards(rig.vehicle, 0, std::numeric_limits<float>::infinity(), 1), std::invalid_argument);
  EXPECT_THROW(steer_towards(rig.vehicle, 10, 10, -1), std::invalid_argument);
}

}  // namespace
}  // namespace platform::vehicle::testing
