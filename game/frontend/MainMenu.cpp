/*
 * Drives the main menu, from the loading panel that covers its start to the panels, settings and
 * links behind its buttons. start() restores the stored cash, control mode and volumes, while the
 * Ad() sequence runs alongside and uncovers the buttons. Settings pass through the store: a volume
 * handler writes the slider's value, reads it back and applies the result. The music volume goes
 * to the music object kept across scene loads when there is one, and otherwise to the source bound
 * in the scene.
 */
#include "game/frontend/MainMenu.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "game/Services.h"
#include "game/frontend/DontDestroyMusic.h"
#include "game/frontend/PrefsKeys.h"
#include "platform/Links.h"
#include "platform/vehicle/DrivingControls.h"

namespace game {

void MainMenu::describe(engine::Binder<MainMenu>& b) {
  // These strings tie scene data to the members, so renaming one here breaks the scenes that use
  // it.
  b.field("MainBtn", &MainMenu::MainBtn)
      .field("SettingP", &MainMenu::SettingP)
      .field("ExitP", &MainMenu::ExitP)
      .field("Steeringbtn", &MainMenu::Steeringbtn)
      .field("Buttons", &MainMenu::Buttons)
      .field("timage", &MainMenu::timage)
      .field("Loading", &MainMenu::Loading)
      .field("Music", &MainMenu::Music)
      .field("Sound", &MainMenu::Sound)
      .field("MusicSlider", &MainMenu::MusicSlider)
      .field("SoundSlider", &MainMenu::SoundSlider)
      .field("TotalCoins", &MainMenu::TotalCoins);
  b.op("playbtn", &MainMenu::playbtn)
      .op("Exit", &MainMenu::Exit)
      .op("No", &MainMenu::No)
      .op("Yes", &MainMenu::Yes)
      .op("Setting", &MainMenu::Setting)
      .op("Back", &MainMenu::Back)
      .op("touch", &MainMenu::touch)
      .op("Steering", &MainMenu::Steering)
      .op("Tilt", &MainMenu::Tilt)
      .op("MusicControl", &MainMenu::MusicControl)
      .op("SoundControl", &MainMenu::SoundControl)
      .op("RateUs", &MainMenu::RateUs)
      .op("More", &MainMenu::More)
      .op("PPolicy", &MainMenu::PPolicy)
      .op("Game2", &MainMenu::Game2)
      .op("Game3", &MainMenu::Game3)
      .op("Ad", &MainMenu::Ad)
      .op("playgame", &MainMenu::playgame);
}

void MainMenu::start() {
  // A later load of the menu brings a copy of the music object that goes at
  // once; the menu's music is the one kept from the first load.
  if (engine::GameObject* kept = DontDestroyMusic::kept(engine().world()); kept && kept->get_component<engine::AudioSource>())
    Music = engine::CRef<engine::AudioSource>(kept->ref());
  time().target_frame_rate = 0;
  time().time_scale = 1;
  // The sequence waits before its first request, so the rest of start() does not depend on
  // advertisements.
  start_sequence(Ad());
  if (auto* coins = TotalCoins.get()) coins->text = std::to_string(services::get_int(engine(), prefs_keys::kTotalCash));
  show_input_mode_indicator(services::get_int(engine(), prefs_keys::kMobileControl));
  start_volumes();
}

// Three separate tests; any other stored value leaves the indicators as the scene has them.
void MainMenu::show_input_mode_indicator(int stored) {
  // Each case sets all three objects, so the result does not depend on which one the scene had
  // showing.
  if (stored == prefs_keys::kControlTouch) {
    Steeringbtn.set_active(true);
    Buttons.set_active(false);
    timage.set_active(false);
  }
  if (stored == prefs_keys::kControlSteeringWheel) {
    Buttons.set_active(true);
    Steeringbtn.set_active(false);
    timage.set_active(false);
  }
  if (stored == prefs_keys::kControlTilt) {
    Buttons.set_active(false);
    Steeringbtn.set_active(false);
    timage.set_active(true);
  }
}

// The first start applies the default volumes through the sliders' ordinary
// setter, so the slider handlers store them; it then records that it did, and
// every later start begins where the player left the sliders.
void MainMenu::start_volumes() {
  engine::Engine& e = engine();
  // An absent store also reads 0, so without one the defaults are applied at every start.
  if (services::get_int(e, prefs_keys::kVolumesSet) != 1) {
    // Source and slider are set separately, so the source gets its default even when no slider is
    // bound.
    if (auto* music = music_source()) music->volume = kDefaultMusicVolume;
    if (auto* slider = MusicSlider.get()) slider->set_value(kDefaultMusicVolume);
    if (auto* sound = Sound.get()) sound->volume = kDefaultSoundVolume;
    if (auto* slider = SoundSlider.get()) slider->set_value(kDefaultSoundVolume);
    // The mark comes after both sliders were set, once their handlers have had the chance to store
    // the defaults. From then on this branch is skipped and the player's own values are read.
    services::set_int(e, prefs_keys::kVolumesSet, 1);
    return;
  }
  const float music_volume = services::get_float(e, prefs_keys::kMusic);
  const float sound_volume = services::get_float(e, prefs_keys::kSound);
  if (auto* music = music_source()) music->volume = music_volume;
  // The quiet setter moves the handle without running MusicControl(), which would only write the
  // value just read back to the store.
  if (auto* slider = MusicSlider.get()) slider->set_value_without_notify(music_volume);
  if (auto* sound = Sound.get()) sound->volume = sound_volume;
  if (auto* slider = SoundSlider.get()) slider->set_value_without_notify(sound_volume);
}

// Looks the kept object up at every call instead of trusting a saved pointer. Music is the
// fallback for when no live object carries the tag, or the one found has no AudioSource.
engine::AudioSource* MainMenu::music_source() const {
  if (auto* kept = DontDestroyMusic::kept_source(engine().world())) return kept;
  return Music.get();
}

// Requests go out 1.5 seconds in, and the menu appears at 3 seconds. Their outcome is not looked
// at, so a missing advertisement cannot keep the player on the loading panel.
engine::Sequence MainMenu::Ad() {
  co_await engine::seconds(1.5);
  services::request_interstitial(engine());
  services::request_banner(engine());
  co_await engine::seconds(1.5);
  Loading.set_active(false);
  MainBtn.set_active(true);
}

// The panel covers the menu during the 3 seconds playgame() waits before it loads the level list.
void MainMenu::playbtn() {
  start_sequence(playgame());
  Loading.set_active(true);
  services::request_interstitial(engine());
}

engine::Sequence MainMenu::playgame() {
  co_await engine::seconds(3);
  engine().scenes().load("LevelSlection");
}

// The exit panel only asks: No() hides it again, and Yes() alone requests the quit.
void MainMenu::Exit() { ExitP.set_active(true); }
void MainMenu::No() { ExitP.set_active(false); }
void MainMenu::Yes() { engine().request_quit(); }
void MainMenu::Setting() { SettingP.set_active(true); }
void MainMenu::Back() { SettingP.set_active(false); }

// The three mode handlers store the choice and switch the controls at once. They leave the
// indicator objects alone; start() sets those from the stored number.
void MainMenu::touch() { services::choose_input_mode(engine(), platform::vehicle::InputMode::TouchButtons); }
void MainMenu::Steering() { services::choose_input_mode(engine(), platform::vehicle::InputMode::SteeringWheel); }
void MainMenu::Tilt() { services::choose_input_mode(engine(), platform::vehicle::InputMode::Tilt); }

// Store first, then apply what the store holds.
void MainMenu::MusicControl() {
  auto* slider = MusicSlider.get();
  // Without a slider there is no value to take, so neither the store nor the source is touched.
  if (!slider) return;
  // Runs for a drag by the player and for set_value() in start_volumes(). With no store the
  // slider's value comes straight back: a slider at 0.4 still sets the volume to 0.4, but only for
  // this run.
  const float volume = services::store_and_read_back(engine(), prefs_keys::kMusic, slider->value());
  if (auto* music = music_source()) music->volume = volume;
}

// Works as MusicControl() does, except that the source is always the bound Sound field; no kept
// object stands in for it.
void MainMenu::SoundControl() {
  auto* slider = SoundSlider.get();
  if (!slider) return;
  const float volume = services::store_and_read_back(engine(), prefs_keys::kSound, slider->value());
  if (auto* sound = Sound.get()) sound->volume = volume;
}

// The link handlers change nothing in the menu, and do nothing at all when no browser service is
// installed.
void MainMenu::RateUs() { services::open_link(engine(), platform::links::store_page); }
void MainMenu::More() { services::open_link(engine(), platform::links::developer_page); }
void MainMenu::PPolicy() { services::open_link(engine(), platform::links::privacy_policy); }
// The same page as the level screen's second cross-promotion link.
void MainMenu::Game2() { services::open_link(engine(), platform::links::cross_promo(1)); }
void MainMenu::Game3() { services::open_link(engine(), platform::links::cross_promo(4)); }

}  // namespace game
