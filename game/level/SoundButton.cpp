#include "game/level/SoundButton.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"

namespace game {

void SoundButton::describe(engine::Binder<SoundButton>& b) {
  b.field("on", &SoundButton::on).field("selected_color", &SoundButton::selected_color);
}

bool SoundButton::in_force() const { return (engine().listener_volume() > 0) == on; }

void SoundButton::start() {
  if (auto* button = game_object().get_component<engine::Button>()) {
    own_color_ = button->color;
    has_own_color_ = true;
  }
}

void SoundButton::update() {
  auto* button = game_object().get_component<engine::Button>();
  if (!button || !has_own_color_) return;
  button->color = in_force() ? selected_color : own_color_;
}

}  // namespace game
