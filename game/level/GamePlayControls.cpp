// GamePlay: the level screen's settings, the same as the main menu's: the
// driving input mode, the music and sound volumes, and all sound off and on.
#include "engine/core/Engine.h"
#include "game/Services.h"
#include "game/frontend/PrefsKeys.h"
#include "game/level/GamePlay.h"
#include "platform/vehicle/DrivingControls.h"

namespace game {

void GamePlay::touch() {
  services::choose_input_mode(engine(), platform::vehicle::InputMode::TouchButtons);
}

void GamePlay::Steering() {
  services::choose_input_mode(engine(), platform::vehicle::InputMode::SteeringWheel);
}

void GamePlay::Tilt() { services::choose_input_mode(engine(), platform::vehicle::InputMode::Tilt); }

// Store first, then apply what the store holds.
void GamePlay::MusicControl() {
  auto* slider = MusicSlider.get();
  if (!slider) return;
  const float volume = services::store_and_read_back(engine(), prefs_keys::kMusic, slider->value());
  if (auto* music = services::tagged_audio(engine(), "music")) music->volume = volume;
}

void GamePlay::SoundControl() {
  auto* slider = SoundSlider.get();
  if (!slider) return;
  const float volume = services::store_and_read_back(engine(), prefs_keys::kSound, slider->value());
  if (auto* source = Sound.get()) source->volume = volume;
}

void GamePlay::MusicOn() {
  engine().set_listener_volume(1);
  if (auto* audio = services::tagged_audio(engine(), "audio")) audio->play();
}

void GamePlay::MusicOFF() {
  engine().set_listener_volume(0);
  if (auto* audio = services::tagged_audio(engine(), "audio")) audio->stop();
}

void GamePlay::EngineSound() { engine().set_listener_volume(1); }

}  // namespace game
