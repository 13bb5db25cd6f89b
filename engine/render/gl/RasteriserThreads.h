// RasteriserThreads: how many threads a software rasteriser (Mesa's llvmpipe)
// may draw with. It starts one per core; past about eight, a 720p frame's tiles
// (and the shadow map's) are shared out so thinly that the extra threads add
// next to no speed and cost a fifth more CPU per frame.
//
//   cap_rasteriser_threads(std::thread::hardware_concurrency());  // before the first GL context
//
// A GPU driver never reads the setting. A value the player set is kept.
#pragma once
#include <string>

namespace engine {

inline constexpr unsigned kMaxRasteriserThreads = 8;

// Sets LP_NUM_THREADS to kMaxRasteriserThreads on a machine with more cores,
// unless it is set already. Returns the value in force ("" when none: one thread per core).
std::string cap_rasteriser_threads(unsigned hardware_threads);

}  // namespace engine
