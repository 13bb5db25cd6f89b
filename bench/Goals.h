// The benchmark goals: measured / baseline must stay at or below max_ratio.
#pragma once
#include <string>
#include <vector>

namespace sitedrive_bench {

struct Goal {
  std::string figure;
  std::string measured;  // benchmark name
  std::string baseline;  // benchmark name
  double max_ratio;
};

inline std::vector<Goal> goals() {
  return {
      {"headless frame (200 objects, 20 bodies, 20 triggers) / raw Bullet step", "BM_HeadlessFrame",
       "BM_RawBulletStep", 1.5},
      {"frame with 10,000 pending waits (10 due) / frame with 10 pending", "BM_Waits/10000", "BM_Waits/10", 1.5},
      {"scene file load / parsing the same JSON alone", "BM_SceneLoad", "BM_JsonParse", 3.0},
      // CPU seconds per windowed frame (software GL: every rasteriser thread
      // counts): the world over the UI against the UI over an empty world.
      {"windowed frame, level 8 / empty world with the same UI (CPU)", "BM_WindowedFrameLevel8",
       "BM_WindowedFrameEmptyWorldSameUi", 6.0},
      // The window, the GL context and the shaders' first compile, against none.
      {"start-up to the first menu frame, windowed / headless", "BM_StartupToMenuWindowed",
       "BM_StartupToMenuHeadless", 20.0},
  };
}

}  // namespace sitedrive_bench
