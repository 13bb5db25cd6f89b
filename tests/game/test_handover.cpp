// The checkpoint hand-overs: the timed sequences that WaitCallFunction and
// WaitCallingFunction start, each checked just before and just after its time.
#include <gtest/gtest.h>

#include <array>

#include "LevelFixture.h"

using test::LevelScene;
using test::Platform;

namespace {

// Each test builds a Platform and a LevelScene on it, starts one level, calls a checkpoint method
// and then steps the clock to either side of a moment in the sequence. Times count from t0, which
// is read after start(), so the time the set-up takes does not shift them. The advertisement count
// is a running total for the scene, so a repeated step shows up as a higher number. This helper
// returns the volumes in the order minimum, maximum, idle, and the expected arrays rely on that
// order.
std::array<float, 3> engine_sound(LevelScene& s) {
  auto* vc = s.controller(s.gp->Player);
  return {vc->min_volume, vc->max_volume, vc->idle_volume};
}

}  // namespace

TEST(HandOver, FirstCheckpointHandsTheSceneToTheLoader) {
  Platform platform;
  LevelScene s(platform);
  s.start(2);
  auto& gp = *s.gp;
  const double t0 = s.now();
  gp.WaitCallFunction();

  s.run_until(t0 + 2.95);
  EXPECT_FALSE(s.shown(gp.BlackPanel[2]));
  EXPECT_FALSE(s.shown(gp.SArrow[2]));
  EXPECT_TRUE(s.shown(gp.Player));
  EXPECT_EQ(s.interstitials(), 0);
  EXPECT_EQ(engine_sound(s), (std::array<float, 3>{0.01f, 0.5f, 0.2f}));

  s.run_until(t0 + 3.05);  // 3.0 s: panel, silent engine, truck hidden, arrow, advertisement
  EXPECT_TRUE(s.shown(gp.BlackPanel[2]));
  EXPECT_EQ(engine_sound(s), (std::array<float, 3>{0, 0, 0}));
  EXPECT_FALSE(s.shown(gp.Player));
  EXPECT_TRUE(s.shown(gp.SArrow[2]));
  EXPECT_EQ(s.interstitials(), 1);
  EXPECT_FALSE(s.shown(gp.Loader));
  // Entry 2 was checked above. The other nineteen must stay hidden, which catches a sequence that
  // picks its entry by anything but the started level.
  for (int i = 0; i < 20; ++i) {
    if (i != 2) {
      EXPECT_FALSE(s.shown(gp.BlackPanel[i]) || s.shown(gp.SArrow[i])) << "entry " << i;
    }
  }

  s.run_until(t0 + 3.15);  // 3.1 s: the truck is back
  EXPECT_TRUE(s.shown(gp.Player));
  EXPECT_FALSE(s.shown(gp.Loader));

  s.run_until(t0 + 3.25);  // 3.2 s: the loader
  EXPECT_TRUE(s.shown(gp.Loader));
  s.run(5);
  EXPECT_EQ(s.interstitials(), 1);
}

TEST(HandOver, TwoCallsWithinThreeSecondsRunEverySequenceTwice) {
  Platform platform;
  LevelScene s(platform);
  s.start(2);
  auto& gp = *s.gp;
  const double t0 = s.now();
  gp.WaitCallFunction();
  // The second call comes at 1.0 s, so its steps fall at 4.0, 4.1 and 4.2 s, after those of the
  // first at 3.0, 3.1 and 3.2 s.
  s.run_until(t0 + 1.0);
  gp.WaitCallFunction();

  s.run_until(t0 + 3.15);
  EXPECT_TRUE(s.shown(gp.Player));
  EXPECT_EQ(s.interstitials(), 1);
  s.run_until(t0 + 3.25);
  EXPECT_TRUE(s.shown(gp.Loader));
  gp.Loader.set_active(false);  // the second run must show it again

  s.run_until(t0 + 4.05);  // the second run's 3.0 s
  EXPECT_FALSE(s.shown(gp.Player));
  EXPECT_EQ(s.interstitials(), 2);
  s.run_until(t0 + 4.15);
  EXPECT_TRUE(s.shown(gp.Player));
  EXPECT_FALSE(s.shown(gp.Loader));
  s.run_until(t0 + 4.25);
  EXPECT_TRUE(s.shown(gp.Loader));
}

TEST(HandOver, SecondCheckpointBringsTheTruckBack) {
  Platform platform;
  LevelScene s(platform);
  s.start(2);
  auto& gp = *s.gp;
  // The engine is silenced and the truck hidden by hand; otherwise the checks below would pass
  // without the sequence doing anything.
  s.controller(gp.Player)->set_engine_sound(0, 0, 0);
  gp.Player.set_active(false);
  // The set-up may already have enabled the camera's object, so the test looks for a rise of one,
  // not for a total.
  const int restarts = s.camera_restarts->enables;
  const double t0 = s.now();
  gp.WaitCallingFunction();

  s.run_until(t0 + 0.95);
  EXPECT_FALSE(s.shown(gp.BlackPanel1[2]));
  EXPECT_FALSE(s.shown(gp.Player));
  EXPECT_EQ(s.camera_restarts->enables, restarts);

  s.run_until(t0 + 1.05);
  EXPECT_TRUE(s.shown(gp.BlackPanel1[2]));
  EXPECT_EQ(engine_sound(s), (std::array<float, 3>{0.01f, 0.5f, 0.2f}));
  EXPECT_TRUE(s.shown(gp.Player));
  EXPECT_TRUE(s.shown(gp.Drvcamera));
  EXPECT_EQ(s.camera_restarts->enables, restarts + 1) << "the driving camera's object restarted";
  EXPECT_EQ(s.interstitials(), 0);

  s.run_until(t0 + 2.95);
  EXPECT_EQ(s.interstitials(), 0);
  s.run_until(t0 + 3.05);
  EXPECT_EQ(s.interstitials(), 1);
  EXPECT_FALSE(gp.BlackPnl1Ads);
}

TEST(HandOver, SecondCheckpointBringsOneAdvertisementPerLoad) {
  Platform platform;
  LevelScene s(platform);
  s.start(2);
  s.gp->WaitCallingFunction();
  s.run(0.5);
  // This call comes before the first has reached its advertisement, the third after both have
  // ended, so the limit must hold for overlapping and for later runs.
  s.gp->WaitCallingFunction();
  s.run(4);
  s.gp->WaitCallingFunction();
  s.run(4);
  EXPECT_EQ(s.interstitials(), 1);
}

TEST(HandOver, WithoutAdvertisingTheSequencesStillRun) {
  Platform platform;
  platform.with_ads = false;
  LevelScene s(platform);
  s.start(6);
  s.gp->WaitCallFunction();
  s.gp->WaitCallingFunction();
  // 3.5 s lies past the last step of both sequences, 3.2 s and 3.0 s.
  s.run(3.5);
  EXPECT_TRUE(s.shown(s.gp->BlackPanel[6]));
  EXPECT_TRUE(s.shown(s.gp->BlackPanel1[6]));
  EXPECT_TRUE(s.shown(s.gp->SArrow[6]));
  EXPECT_TRUE(s.shown(s.gp->Loader));
  // The flag is cleared even though no advertisement is counted.
  EXPECT_FALSE(s.gp->BlackPnl1Ads);
  EXPECT_EQ(platform.ads.interstitials(), 0);
}
