#include "engine/render/gl/RasteriserThreads.h"

#include <cstdlib>

namespace engine {

namespace {
constexpr const char* kVariable = "LP_NUM_THREADS";  // read when Mesa creates its screen
}  // namespace

std::string cap_rasteriser_threads(unsigned hardware_threads) {
  if (const char* set = std::getenv(kVariable)) return set;
  if (hardware_threads <= kMaxRasteriserThreads) return "";
#if defined(__EMSCRIPTEN__)
  return "";  // the browser draws
#else
  std::string value = std::to_string(kMaxRasteriserThreads);
  ::setenv(kVariable, value.c_str(), 0);
  return value;
#endif
}

}  // namespace engine
