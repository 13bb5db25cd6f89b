// Registers the game's own component types with the scene loader, so scene
// files, bound controls, `invoke` and scenarios can name them.
//
//   engine::register_engine_types(...) is done by the Engine itself;
//   platform::vehicle::register_vehicle_types(engine.types());
//   game::register_game_types(engine.types());
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

void register_game_types(engine::TypeRegistry& registry);

}  // namespace game
