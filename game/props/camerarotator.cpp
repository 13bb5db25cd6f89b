/*
 * Turns by each frame's share: speed 20 over 0.05 s gives 1 degree.
 */
#include "game/props/camerarotator.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace game {

void camerarotator::update() { transform().rotate_local({0, 1, 0}, speed * time().delta_time); }

}  // namespace game
