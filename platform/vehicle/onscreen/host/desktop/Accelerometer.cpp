/*
 * Finds the first accelerometer SDL lists on the first read and keeps it open for later reads
 * until close(), after which a read searches again.
 */
#include "platform/vehicle/onscreen/host/Accelerometer.h"

#include "engine/core/Log.h"

namespace platform::vehicle {

std::optional<std::array<float, 3>> Accelerometer::read() {
  if (!tried_) {
    tried_ = true;
    // Remembers whether the subsystem was started here, so that close() does not shut down one
    // that was already running.
    if (SDL_WasInit(SDL_INIT_SENSOR) == 0) subsystem_ = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    if (SDL_WasInit(SDL_INIT_SENSOR) != 0) {
      for (int i = 0; i < SDL_NumSensors() && !sensor_; ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) sensor_ = SDL_SensorOpen(i);
    }
    if (!sensor_) engine::log_info("no accelerometer: tilt steering follows the mouse");
  }
  if (!sensor_) return std::nullopt;
  std::array<float, 3> v{};
  if (SDL_SensorGetData(sensor_, v.data(), 3) != 0) return std::nullopt;
  return v;
}

void Accelerometer::close() {
  if (sensor_) SDL_SensorClose(sensor_);
  sensor_ = nullptr;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
  subsystem_ = false;
  tried_ = false;
}

}  // namespace platform::vehicle
