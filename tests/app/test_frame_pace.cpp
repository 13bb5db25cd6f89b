// The frame loop's clock-driven choices, driven frame by frame with made-up
// times: the 10 fps pace of a game standing still, and the switch to the
// low-end preset after frames stay slow while driving.
#include <gtest/gtest.h>

#include "engine/app/FramePace.h"

namespace {

using engine::FramePace;

constexpr double kFrame = 1.0 / 60;

TEST(FramePace, StandingStillRestsAfterASecondWithoutInputAndInputWakesItAtOnce) {
  FramePace pace;
  pace.input_at(100.0);
  double now = 100.0;
  int frames_before_rest = 0;
  while (pace.frame_rate(now, /*still=*/true, 60) == 60) {
    ++frames_before_rest;
    now += kFrame;
    ASSERT_LT(now, 102.0) << "never paced down";
  }
  EXPECT_NEAR(frames_before_rest, 61, 1);  // one second of frames
  EXPECT_TRUE(pace.resting());
  EXPECT_EQ(pace.frame_rate(now + 30, true, 60), FramePace::kRestingFps);

  // A key press: the very next frame runs at the game's rate again.
  now += 30;
  pace.input_at(now);
  EXPECT_EQ(pace.frame_rate(now + kFrame, true, 60), 60);
  EXPECT_FALSE(pace.resting());

  // Something moving keeps the game's own rate however long nobody touches anything,
  // and that rate is whatever the game runs at.
  EXPECT_EQ(pace.frame_rate(now + 60, /*still=*/false, 60), 60);
  EXPECT_EQ(pace.frame_rate(now + 60, false, 30), 30);
  EXPECT_FALSE(pace.resting());
}

// Frames of `interval` seconds for `seconds` of driving; the index of the first
// frame that asked for the low-end preset, or -1.
int first_slow_call(FramePace& pace, double interval, double seconds, bool driving = true) {
  int n = static_cast<int>(seconds / interval);
  for (int i = 0; i < n; ++i)
    if (pace.slow_for_long(interval, driving, interval)) return i;
  return -1;
}

TEST(FramePace, FramesSlowForFiveSecondsOfDrivingAskForTheLowEndPreset) {
  struct Case {
    const char* what;
    double interval;
    bool driving;
    int first;  // frame index, -1: never within 20 s
  } cases[] = {
      {"4 fps while driving", 0.25, true, 19},  // the 20th frame completes 5 s
      {"30 fps while driving", 1.0 / 30, true, 149},
      {"45 fps (fast enough)", 1.0 / 45, true, -1},
      {"4 fps paused or in a menu", 0.25, false, -1},
  };
  for (const Case& c : cases) {
    FramePace pace;
    int first = first_slow_call(pace, c.interval, 20.0, c.driving);
    if (c.first < 0) EXPECT_EQ(first, -1) << c.what;
    else EXPECT_NEAR(first, c.first, 1) << c.what;
  }
}

TEST(FramePace, AFastFrameOrARestStartsTheSlowCountAgain) {
  FramePace pace;
  EXPECT_EQ(first_slow_call(pace, 0.25, 4.0), -1);
  EXPECT_FALSE(pace.slow_for_long(kFrame, true, kFrame));  // one fast frame
  EXPECT_EQ(first_slow_call(pace, 0.25, 4.0), -1) << "counted on from before the fast frame";
  EXPECT_EQ(first_slow_call(pace, 0.25, 2.0), 3) << "5 s of slow frames since the fast one";

  // Standing still long enough to rest: the slow 10 fps frames of a resting game
  // are not slow driving.
  FramePace resting;
  resting.input_at(0);
  EXPECT_EQ(resting.frame_rate(2.0, /*still=*/true, 60), FramePace::kRestingFps);
  EXPECT_EQ(first_slow_call(resting, 0.1, 10.0), -1);
}

}  // namespace
