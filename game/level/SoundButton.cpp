/*
 * Repaints this object's button every frame from the live sound state, so a change made elsewhere
 * shows without a call to this component.
 */
#include "game/level/SoundButton.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Ui.h"
#include "game/Services.h"

namespace game {

void SoundButton::describe(engine::Binder<SoundButton>& b) {
  b.field("on", &SoundButton::on).field("selected_color", &SoundButton::selected_color);
}

bool SoundButton::in_force() const {
  const engine::AudioSource* audio = services::tagged_audio(engine(), "audio");
  // With the source stopped, a button whose `on` is false compares false == false and is in force.
  const bool sound_on = audio ? audio->playing() : engine().listener_volume() > 0;
  return sound_on == on;
}

void SoundButton::start() {
  if (auto* button = game_object().get_component<engine::Button>()) {
    // Saved before update can paint over it, since update waits for the flag.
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
