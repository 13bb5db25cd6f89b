// Game time. The frame loop advances it once per frame: the unscaled frame time
// times the time scale is the scaled frame time; `time` is scaled time since start.
#pragma once
#include <cstdint>

namespace engine {

struct Time {
  static constexpr double kFixedStep = 0.02;  // one physics step
  double time = 0;            // scaled seconds since start
  double unscaled_time = 0;   // real seconds since start
  float delta_time = 0;       // scaled seconds of this frame
  float unscaled_delta_time = 0;
  float time_scale = 1;
  int target_frame_rate = 0;  // 0: platform default (60 fps, vsync where offered)
  uint64_t frame_count = 0;

  // Frames per second the frame loop aims for.
  int effective_frame_rate() const { return target_frame_rate > 0 ? target_frame_rate : 60; }
};

}  // namespace engine
