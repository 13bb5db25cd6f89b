#include "game/vehicles/Player.h"

#include "game/level/GamePlay.h"

namespace game {

void Player::describe(engine::Binder<Player>& b) {
  b.field("game", &Player::game).field("RawMaterial", &Player::RawMaterial);
}

}  // namespace game
