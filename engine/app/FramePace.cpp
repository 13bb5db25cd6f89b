/*
 * Decides from the times it is handed whether the loop rests, and adds up slow driving frames;
 * slow_for_long() reads the resting_ that frame_rate() set last.
 */
#include "engine/app/FramePace.h"

namespace engine {

double FramePace::frame_rate(double now_s, bool still, double game_fps) {
  resting_ = still && now_s - last_input_s_ > kRestAfterS;
  return resting_ ? kRestingFps : game_fps;
}

bool FramePace::slow_for_long(double dt_s, bool driving, double mean_interval_s) {
  if (!driving || resting_ || mean_interval_s < 1.0 / kSlowFps) {
    slow_for_s_ = 0;
    return false;
  }
  slow_for_s_ += dt_s;
  return slow_for_s_ >= kSlowForS;
}

}  // namespace engine
