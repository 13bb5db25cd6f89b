// The player's driving input of one frame, from keyboard, game controller and
// the on-screen controls together. The game's vehicle controllers read it.
#pragma once

namespace engine {

struct PlayerDriveInput {
  float throttle = 0;  // 0..1
  float brake = 0;     // 0..1 (reverse when held at a standstill)
  float steer = 0;     // -1 left .. 1 right
  bool handbrake = false;
  bool any() const { return throttle != 0 || brake != 0 || steer != 0 || handbrake; }
};

}  // namespace engine
