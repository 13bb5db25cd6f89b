#include "platform/vehicle/onscreen/host/Accelerometer.h"

#include <emscripten.h>

namespace platform::vehicle {

// The page keeps the latest devicemotion reading in Module.tilt (null until the first,
// or while the player has not allowed motion access).
EM_JS(int, read_page_tilt, (float* out), {
  const t = Module.tilt;
  if (!t) return 0;
  HEAPF32[out >> 2] = t[0];
  HEAPF32[(out >> 2) + 1] = t[1];
  HEAPF32[(out >> 2) + 2] = t[2];
  return 1;
});

std::optional<std::array<float, 3>> Accelerometer::read() {
  std::array<float, 3> v{};
  if (!read_page_tilt(v.data())) return std::nullopt;
  return v;
}

void Accelerometer::close() {}

}  // namespace platform::vehicle
