#include "game/frontend/LevelSelection.h"

namespace game {

int LevelSelection::LevelNo = 0;

void LevelSelection::describe(engine::Binder<LevelSelection>&) {}

}  // namespace game
