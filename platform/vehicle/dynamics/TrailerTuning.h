// Tuning of an unpowered trailer that rides on a tractor's hitch.
//
// The chassis part means the same as for a VehicleTuning (trailer frame: origin
// at the centre of its box, +Z towards the tractor). The king pin is where the
// trailer sits on the tractor's hitch; the hitch limits say how far the trailer
// may swing (jack-knife stop), pitch over crests and roll against the tractor.
#pragma once
#include <string>

#include "platform/vehicle/dynamics/VehicleTuning.h"

namespace platform::vehicle {

struct TrailerTuning {
  std::string name;
  ChassisTuning chassis;
  Vec3 king_pin;
  float max_hitch_yaw_deg = 80;
  float max_hitch_pitch_deg = 12;
  float max_hitch_roll_deg = 4;
};

void validate(const TrailerTuning& tuning);

}  // namespace platform::vehicle
