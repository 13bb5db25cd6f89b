// FramePace: the frame loop's choices that follow the wall clock. How fast to
// run: the game's own rate, or 10 fps once the game stands still (paused, a
// menu, or nothing the physics moves has moved) and nobody touched anything for
// a second. And when frames have stayed slow long enough while driving to take
// the low-end graphics preset. It is handed the times, never reads a clock, so
// that a test can drive it frame by frame.
//
//   pace.input_at(now);                                   // on every input event
//   double fps = pace.frame_rate(now, still, game_fps);   // after each frame
//   if (pace.slow_for_long(dt, driving, mean_interval)) ...take the preset
#pragma once

namespace engine {

class FramePace {
 public:
  static constexpr double kRestingFps = 10;
  static constexpr double kRestAfterS = 1.0;  // standing still without input this long
  static constexpr double kSlowFps = 40;      // frames slower than this while driving...
  static constexpr double kSlowForS = 5.0;    // ...for this long of driving: the low-end preset

  void input_at(double now_s) { last_input_s_ = now_s; }
  // The rate for the frame that ended at `now_s`: `game_fps`, or kRestingFps.
  double frame_rate(double now_s, bool still, double game_fps);
  bool resting() const { return resting_; }

  // A frame of `dt_s` went by with frames `mean_interval_s` apart; `driving`:
  // a live level, not paused or in a menu. True from the frame at which slow
  // frames have added up to kSlowForS of driving; a fast frame, a resting one
  // or one not driving starts the count again.
  bool slow_for_long(double dt_s, bool driving, double mean_interval_s);

 private:
  double last_input_s_ = 0;
  bool resting_ = false;
  double slow_for_s_ = 0;
};

}  // namespace engine
