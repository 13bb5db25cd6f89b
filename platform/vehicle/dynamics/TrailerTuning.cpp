/*
 * Checks the chassis first, then the king pin and hitch limits, throwing with the trailer's name
 * at the first of these that fails.
 */
#include "platform/vehicle/dynamics/TrailerTuning.h"

#include <cmath>
#include <stdexcept>

namespace platform::vehicle {

void validate(const TrailerTuning& t) {
  const std::string owner = "trailer '" + t.name + "'";
  validate(t.chassis, owner);
  auto fail = [&](const char* what) { throw std::invalid_argument(owner + ": " + what); };
  if (!std::isfinite(t.king_pin.x) || !std::isfinite(t.king_pin.y) || !std::isfinite(t.king_pin.z))
    fail("king pin must be finite");
  // Negating the whole range test also rejects NaN; both ends are excluded, so 0 and 150 throw.
  if (!(t.max_hitch_yaw_deg > 0 && t.max_hitch_yaw_deg < 150)) fail("hitch yaw limit must be in (0, 150) degrees");
  if (!(t.max_hitch_pitch_deg > 0 && t.max_hitch_pitch_deg < 60)) fail("hitch pitch limit must be in (0, 60) degrees");
  if (!(t.max_hitch_roll_deg > 0 && t.max_hitch_roll_deg < 45)) fail("hitch roll limit must be in (0, 45) degrees");
}

}  // namespace platform::vehicle
