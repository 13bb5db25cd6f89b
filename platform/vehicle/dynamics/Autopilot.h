// Drives a vehicle to a point through its own controls, never by placing it:
// what a scripted test driver or an AI worker on the site uses.
//
// Call once per physics step and feed the result to step_inputs(). It steers
// by pure pursuit from the vehicle's turning pivot, slows so as to stop inside
// `arrive_radius`, and backs up to a target close behind (turning round for
// one far behind). It keeps no state of its own: the vehicle's gear is its
// memory, so the result depends only on the vehicle's state.
#pragma once
#include "platform/vehicle/dynamics/DriveInput.h"

namespace platform::vehicle {

class VehicleDynamics;

// Throws std::invalid_argument for a non-finite target or negative radius.
DriveInput steer_towards(const VehicleDynamics& vehicle, float target_x, float target_z, float arrive_radius);

}  // namespace platform::vehicle
