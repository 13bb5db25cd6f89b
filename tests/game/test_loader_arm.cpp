// The loader's arm: per-frame steps that grow with every moving frame, pitch
// windows tested before each turn, the bucket's lower limit that follows the boom,
// and the joint that slides in game time while the turns go on per frame.
#include <gtest/gtest.h>

#include "LoaderRig.h"

using game::Lifter;
using test::LoaderRig;
using test::Platform;

namespace {

// Sum of the steps s0 + inc, s0 + 2 inc, ... over n frames.
float turned(float s0, float inc, int n) { return s0 * n + inc * n * (n + 1) / 2.0f; }

float wrap(float deg) { return engine::wrap_degrees(deg); }

}  // namespace

TEST(LoaderArm, HeldControlsTurnByAcceleratingStepsSharedByBoomAndBucket) {
  Platform platform;
  LoaderRig rig(platform, 1, 0, 6);

  rig.hold(&Lifter::StandUpFunction, 60);
  EXPECT_NEAR(rig.pitch(rig.stand), wrap(-turned(0, 0.005f, 60)), 0.01f);  // 350.85

  // The step goes on from 0.3: stand down for 20 frames turns by 0.3 * 20 + 0.005 * 210.
  const float before_down = rig.pitch(rig.stand);
  rig.hold(&Lifter::StandDownFunction, 20);
  EXPECT_NEAR(rig.pitch(rig.stand), before_down + turned(0.3f, 0.005f, 20), 0.01f);

  // 80 frames of boom motion left the shared step at 0.4: the bucket's next step is 0.4005.
  const float bucket = rig.pitch(rig.graber);
  rig.hold(&Lifter::GraberUpFunction, 1);
  EXPECT_NEAR(rig.pitch(rig.graber), bucket - 0.4005f, 1e-3f);
  const float after_up = rig.pitch(rig.graber);
  rig.hold(&Lifter::GraberDownFunction, 1);
  EXPECT_NEAR(rig.pitch(rig.graber), after_up + 0.4009f, 1e-3f);

  // Released, every part keeps its pose.
  const engine::Vec3 joint = rig.joint.get()->transform().position();
  const float stand = rig.pitch(rig.stand), graber = rig.pitch(rig.graber), stand1 = rig.pitch(rig.stand1);
  rig.frames(30);
  EXPECT_EQ(rig.pitch(rig.stand), stand);
  EXPECT_EQ(rig.pitch(rig.graber), graber);
  EXPECT_EQ(rig.pitch(rig.stand1), stand1);
  EXPECT_EQ(rig.joint.get()->transform().position(), joint);
}

TEST(LoaderArm, BothBoomControlsApplyInOrderInOneFrame) {
  Platform platform;
  LoaderRig rig(platform, 1, 0, 6);
  rig.lifter->StandUpFunction(true);
  rig.lifter->StandDownFunction(true);
  rig.frame();  // -0.005 then +0.01
  EXPECT_NEAR(rig.pitch(rig.stand), 0.005f, 1e-4f);
  rig.frames(9);  // each frame nets +0.005 while both windows hold
  EXPECT_NEAR(rig.pitch(rig.stand), 0.05f, 1e-4f);
}

// Where each motion stops: the first frame whose reading, tested before the
// turn, lies outside the window; a part may pass the edge by one step.
TEST(LoaderArm, WindowsStopEachMotionAtItsLimit) {
  struct Case {
    const char* what;
    void (Lifter::*control)(bool);
    float stand, bucket;  // rest readings
    bool boom;            // which part's reading to check
    float low, high;      // where it must end, exclusive
  } cases[] = {
      {"boom up from 8 turns through 0 and stops above 80 degrees up", &Lifter::StandUpFunction, 8, 6, true, 270, 280},
      {"boom down stops past 8 degrees down", &Lifter::StandDownFunction, 4, 6, true, 8, 10},
      {"boom up from 12 does nothing", &Lifter::StandUpFunction, 12, 6, true, 11.99f, 12.01f},
      {"boom down from 300 goes down through 0", &Lifter::StandDownFunction, 300, 300, true, 8, 12},
      {"bucket up stops above 80 degrees up", &Lifter::GraberUpFunction, 4, 6, false, 270, 280},
      {"bucket down stops past 33 with the boom low", &Lifter::GraberDownFunction, 5, 6, false, 33, 36},
      {"bucket down stops past 27 with the boom raised less than 47", &Lifter::GraberDownFunction, 340, 340, false, 27,
       30},
      {"bucket down stops past 33 with the boom raised more than 47", &Lifter::GraberDownFunction, 300, 300, false, 33,
       36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Platform platform;
    LoaderRig rig(platform, 1, c.stand, c.bucket);
    const engine::ObjectRef& part = c.boom ? rig.stand : rig.graber;
    (rig.lifter->*c.control)(true);
    rig.frames(3000);
    const float end = rig.pitch(part);
    EXPECT_GT(end, c.low);
    EXPECT_LT(end, c.high);
    rig.frames(10);
    EXPECT_EQ(rig.pitch(part), end) << "still held, it stays put";
  }
}

TEST(LoaderArm, BucketDownLimitFollowsTheBoom) {
  for (auto [stand, moves] : {std::pair{5.0f, true}, std::pair{340.0f, false}}) {
    SCOPED_TRACE(stand);
    Platform platform;
    LoaderRig rig(platform, 1, stand, 30);
    rig.hold(&Lifter::GraberDownFunction, 1);
    EXPECT_EQ(rig.pitch(rig.graber) > 30.0001f, moves);
  }
}

TEST(LoaderArm, TurnsGoOnWhilePausedButTheJointStays) {
  Platform platform;
  LoaderRig rig(platform, 1, 4, 6);
  rig.s.e.time().time_scale = 0;
  const engine::Vec3 joint = rig.joint.get()->transform().local_position();
  rig.hold(&Lifter::GraberUpFunction, 30);
  rig.hold(&Lifter::StandUpFunction, 30);
  EXPECT_NEAR(rig.pitch(rig.stand), 4 - turned(0.015f, 0.005f, 30), 0.01f);
  EXPECT_EQ(rig.joint.get()->transform().local_position(), joint);
  rig.hold(&Lifter::GraberDownFunction, 30);
  EXPECT_EQ(rig.joint.get()->transform().local_position(), joint);
}

TEST(LoaderArm, JointSlidesTowardsItsTargetAndStopsOnIt) {
  Platform platform;
  LoaderRig rig(platform, 1, 4, 6);
  const engine::Vec3 start = rig.joint.get()->transform().position();
  // The travel of frame k uses the speed before that frame: 0.001 * (k - 1) * dt.
  rig.hold(&Lifter::GraberDownFunction, 10);
  const float travelled = engine::distance(start, rig.joint.get()->transform().position());
  EXPECT_NEAR(travelled, 0.001f * 45 / 60, 2e-5f);

  rig.hold(&Lifter::GraberDownFunction, 2000);  // to the bucket's limit
  EXPECT_LT(engine::distance(rig.joint.get()->transform().position(), rig.target.get()->transform().position()), 1e-4f);
  // Curling up, it heads for the other target.
  const float to_target1 = engine::distance(rig.joint.get()->transform().position(), rig.target1.get()->transform().position());
  rig.hold(&Lifter::GraberUpFunction, 60);
  EXPECT_LT(engine::distance(rig.joint.get()->transform().position(), rig.target1.get()->transform().position()), to_target1);
}

TEST(LoaderArm, StartSetsTheTimeScaleToOne) {
  Platform platform;
  LoaderRig rig(platform, 1);
  engine::ObjectRef other = rig.s.e.world().spawn("SecondLoader");
  other.get()->set_active(false);
  other.get()->add_component<game::Lifter>();
  rig.s.e.time().time_scale = 0.5f;
  rig.frame();
  EXPECT_EQ(rig.s.e.time().time_scale, 0.5f);
  other.get()->set_active(true);  // its first active frame
  rig.frame();
  EXPECT_EQ(rig.s.e.time().time_scale, 1.0f);
}
