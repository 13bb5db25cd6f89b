// MainMenu: the home screen's controller.
//
// On scene start it shows the player's cash, marks the stored driving input
// mode and sets the volumes, then runs the opening advertisement step `Ad`
// (loading panel up for 3 s, then the main buttons). Its operations serve the
// menu's buttons and sliders: play (the level selection 3 s later), settings
// (input mode, music and sound volume), exit confirmation and quit, and the
// store, privacy and cross-promotion links.
//
// The menu's music is the object kept across scene loads (DontDestroyMusic),
// not necessarily the copy this load of the scene brought: the music slider
// always reaches the music that plays.
#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/scene/Binding.h"
#include "engine/ui/Ui.h"

namespace game {

class MainMenu : public engine::Component {
  SD_COMPONENT(MainMenu)
 public:
  engine::ObjectRef MainBtn;   // the main buttons, shown when the opening step ends
  engine::ObjectRef SettingP;  // settings panel
  engine::ObjectRef ExitP;     // exit confirmation panel
  engine::ObjectRef Steeringbtn;  // indicator of stored mode 0 (touch buttons)
  engine::ObjectRef Buttons;      // indicator of stored mode 1 (steering wheel)
  engine::ObjectRef timage;       // indicator of stored mode 2 (tilt)
  engine::ObjectRef Loading;   // loading panel
  engine::CRef<engine::AudioSource> Music;
  engine::CRef<engine::AudioSource> Sound;
  engine::CRef<engine::Slider> MusicSlider;
  engine::CRef<engine::Slider> SoundSlider;
  engine::CRef<engine::Text> TotalCoins;

  // Volumes a fresh installation starts with.
  static constexpr float kDefaultMusicVolume = 0.1f;
  static constexpr float kDefaultSoundVolume = 1.0f;

  static void describe(engine::Binder<MainMenu>& b);
  void start() override;

  void playbtn();
  void Exit();
  void No();
  void Yes();
  void Setting();
  void Back();
  void touch();
  void Steering();
  void Tilt();
  void MusicControl();
  void SoundControl();
  void RateUs();
  void More();
  void PPolicy();
  void Game2();
  void Game3();

  engine::Sequence Ad();
  engine::Sequence playgame();

 private:
  // The music that plays: the kept music object's source, else this scene's own.
  engine::AudioSource* music_source() const;
  void show_input_mode_indicator(int stored);
  void start_volumes();
};

}  // namespace game
