// Accelerometer: the device's acceleration with gravity, in m/s², x towards the right
// of the screen, y up it, z out of it, for tilt steering. Read through SDL's sensors on
// the desktop and on phones; in a browser from the page's devicemotion events (the page
// turns them to the screen's orientation). Opened on the first read.
#pragma once
#include <SDL.h>

#include <array>
#include <optional>

namespace platform::vehicle {

class Accelerometer {
 public:
  Accelerometer() = default;
  ~Accelerometer() { close(); }
  Accelerometer(const Accelerometer&) = delete;
  Accelerometer& operator=(const Accelerometer&) = delete;

  // Empty while the device has (or has given) no reading.
  std::optional<std::array<float, 3>> read();
  void close();

 private:
  SDL_Sensor* sensor_ = nullptr;
  bool tried_ = false;
  bool subsystem_ = false;
};

}  // namespace platform::vehicle
