#include "game/level/GamePlay.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/Services.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/PrefsKeys.h"
#include "platform/vehicle/VehicleController.h"

namespace game {

void GamePlay::describe(engine::Binder<GamePlay>& b) {
  b.field("Panel", &GamePlay::Panel)
      .field("Levels", &GamePlay::Levels)
      .field("StartPosition", &GamePlay::StartPosition)
      .field("StartPosition1", &GamePlay::StartPosition1)
      .field("ShowParking", &GamePlay::ShowParking)
      .field("CompleteParking", &GamePlay::CompleteParking)
      .field("Parking", &GamePlay::Parking)
      .field("BlackPanel", &GamePlay::BlackPanel)
      .field("BlackPanel1", &GamePlay::BlackPanel1)
      .field("SArrow", &GamePlay::SArrow)
      .field("Arrow", &GamePlay::Arrow)
      .field("Arrow3", &GamePlay::Arrow3)
      .field("RawMaterial1", &GamePlay::RawMaterial1)
      .field("MapArrow1", &GamePlay::MapArrow1)
      .field("MapArrow2", &GamePlay::MapArrow2)
      .field("player", &GamePlay::player)
      .field("excavator", &GamePlay::excavator)
      .field("cam", &GamePlay::cam)
      .field("instructionpanels", &GamePlay::instructionpanels)
      .field("Loading", &GamePlay::Loading)
      .field("Player", &GamePlay::Player)
      .field("Loader", &GamePlay::Loader)
      .field("Trailer", &GamePlay::Trailer)
      .field("Cube", &GamePlay::Cube)
      .field("Cube1", &GamePlay::Cube1)
      .field("Waterfall", &GamePlay::Waterfall)
      .field("Button1", &GamePlay::Button1)
      .field("Button2", &GamePlay::Button2)
      .field("LoaderBtn", &GamePlay::LoaderBtn)
      .field("Raw1", &GamePlay::Raw1)
      .field("Raw2", &GamePlay::Raw2)
      .field("Raw3", &GamePlay::Raw3)
      .field("Raw4", &GamePlay::Raw4)
      .field("Map1", &GamePlay::Map1)
      .field("Map2", &GamePlay::Map2)
      .field("Map3", &GamePlay::Map3)
      .field("MINIMAP", &GamePlay::MINIMAP)
      .field("Railway", &GamePlay::Railway)
      .field("EngineStart", &GamePlay::EngineStart)
      .field("TFPlane", &GamePlay::TFPlane)
      .field("Rocks", &GamePlay::Rocks)
      .field("Rocks1", &GamePlay::Rocks1)
      .field("Bricks", &GamePlay::Bricks)
      .field("Bricks1", &GamePlay::Bricks1)
      .field("CtrlBTN", &GamePlay::CtrlBTN)
      .field("rawmattruck", &GamePlay::rawmattruck)
      .field("sand", &GamePlay::sand)
      .field("cement", &GamePlay::cement)
      .field("DummyTruck", &GamePlay::DummyTruck)
      .field("L17Part2", &GamePlay::L17Part2)
      .field("StartPanel", &GamePlay::StartPanel)
      .field("CompAds", &GamePlay::CompAds)
      .field("Failads", &GamePlay::Failads)
      .field("BlackPnl1Ads", &GamePlay::BlackPnl1Ads)
      .field("excavator1", &GamePlay::excavator1)
      .field("bumpback", &GamePlay::bumpback)
      .field("excavator2", &GamePlay::excavator2)
      .field("Sound", &GamePlay::Sound)
      .field("MusicSlider", &GamePlay::MusicSlider)
      .field("SoundSlider", &GamePlay::SoundSlider)
      .field("Lno", &GamePlay::Lno)
      .field("drvcam", &GamePlay::drvcam)
      .field("Steeringimg", &GamePlay::Steeringimg)
      .field("buttonsImage", &GamePlay::buttonsImage)
      .field("TiltImage", &GamePlay::TiltImage)
      .field("Drvcamera", &GamePlay::Drvcamera)
      .field("Stuff1", &GamePlay::Stuff1)
      .field("Stuff2", &GamePlay::Stuff2)
      .field("map", &GamePlay::map)
      .field("complete_pos", &GamePlay::complete_pos)
      .field("ins", &GamePlay::ins)
      .field("p", &GamePlay::p);

  b.op("Fail", &GamePlay::Fail)
      .op("Pause", &GamePlay::Pause)
      .op("Complete", &GamePlay::Complete)
      .op("Restart", &GamePlay::Restart)
      .op("Resume", &GamePlay::Resume)
      .op("Home", &GamePlay::Home)
      .op("Menue", &GamePlay::Menue)
      .op("Next", &GamePlay::Next)
      .op("DisableAllPanel", &GamePlay::DisableAllPanel)
      .op("Game1", &GamePlay::Game1)
      .op("Game2", &GamePlay::Game2)
      .op("Game3", &GamePlay::Game3)
      .op("Game4", &GamePlay::Game4)
      .op("WaitCallFunction", &GamePlay::WaitCallFunction)
      .op("WaitCallingFunction", &GamePlay::WaitCallingFunction)
      .op("touch", &GamePlay::touch)
      .op("Steering", &GamePlay::Steering)
      .op("Tilt", &GamePlay::Tilt)
      .op("MusicControl", &GamePlay::MusicControl)
      .op("SoundControl", &GamePlay::SoundControl)
      .op("MusicOn", &GamePlay::MusicOn)
      .op("MusicOFF", &GamePlay::MusicOFF)
      .op("EngineSound", &GamePlay::EngineSound)
      .op("EngineStartBTN", &GamePlay::EngineStartBTN)
      .op("TruckUP", &GamePlay::TruckUP)
      .op("btnup", &GamePlay::btnup)
      .op("ok1", &GamePlay::ok1)
      .op("Ok", &GamePlay::Ok)
      .op("belt", &GamePlay::belt)
      // The timed sequences, which a scene control or animation event may start by name too.
      .op("Delay", &GamePlay::Delay)
      .op("LoaderDelay", &GamePlay::LoaderDelay)
      .op("PlayerDelay", &GamePlay::PlayerDelay)
      .op("ArrowDelay", &GamePlay::ArrowDelay)
      .op("AdsDelay", &GamePlay::AdsDelay)
      .op("PlayDelay", &GamePlay::PlayDelay)
      .op("PlayerDelay1", &GamePlay::PlayerDelay1)
      .op("AdsDelay1", &GamePlay::AdsDelay1)
      .op("PanelDelay", &GamePlay::PanelDelay)
      .op("Panel1LDelay", &GamePlay::Panel1LDelay)
      .op("btnDelay", &GamePlay::btnDelay)
      .op("OkSceen", &GamePlay::OkSceen);
}

namespace {

// Pose of `object` := position, then rotation, of `point`.
void place_at(const engine::ObjectRef& object, const engine::ObjectRef& point) {
  engine::GameObject* o = object.get();
  engine::GameObject* at = point.get();
  if (!o || !at) return;
  o->transform().set_position(at->transform().position());
  o->transform().set_rotation(at->transform().rotation());
}

}  // namespace

void GamePlay::start() {
  const int L = LevelSelection::LevelNo;
  // Every per-level list is read at L below: a level index past the last level
  // (after the last level's next-level action) goes back to the level selection.
  if (L < 0 || L >= kLevelCount) {
    engine().scenes().load("LevelSlection");
    return;
  }

  // 1. Frame rate, time scale, and a silent start.
  time().target_frame_rate = 0;
  time().time_scale = 1;
  engine().set_listener_volume(0);

  // 2. Each advertisement flag allows one request per load of the scene.
  CompAds = true;
  Failads = true;
  BlackPnl1Ads = true;

  // 3.-4. The level's objects, and its vehicle at the level's start point.
  at(instructionpanels, L).set_active(true);
  at(Levels, L).set_active(true);
  at(player, L).set_active(true);
  place_at(at(player, L), at(StartPosition, L));

  // 5. The screen never dims while a level is played.
  services::keep_screen_awake(engine());

  // 6. The menu music stops (absent when the scene is started on its own).
  if (auto* music = services::tagged_audio(engine(), "music")) music->stop();

  // 7. First start of the gameplay scene: the start panel instead of the engine-start control.
  if (services::get_int(engine(), prefs_keys::kOnce) == 0) {
    EngineStart.set_active(false);
    StartPanel.set_active(true);
    services::set_int(engine(), prefs_keys::kOnce, 1);
  }

  // 8. What each level adds or takes away; the rows are tested in this order.
  if (L == 1) {
    Loader.set_active(true);
    Map2.set_active(true);
    Player.set_active(false);
    Map1.set_active(false);
  }
  if (L == 6) Bricks.set_active(true);
  if (L == 8) {
    Trailer.set_active(true);
    Map3.set_active(true);
    Player.set_active(false);
    Map1.set_active(false);
  }
  if (L == 9) {
    Loader.set_active(true);
    // The truck stands by while the loader works: its controls are off before it shows.
    if (auto* o = Player.get())
      if (auto* vc = o->get_component<platform::vehicle::VehicleController>()) vc->set_enabled(false);
    Player.set_active(true);
  }
  if (L >= 9) MINIMAP.set_active(false);
  if (L == 10) {
    Player.set_active(false);
    Loader.set_active(false);
  }
  if (L == 13) rawmattruck.set_active(true);
  if (L == 14) sand.set_active(true);
  if (L == 16) {
    cement.set_active(true);
    Raw1.set_active(false);
  }

  // 9. Level number: the levels count 1 to 10 twice.
  if (auto* label = Lno.get()) label->text = std::to_string(level_label(L));

  // 10. The control-mode image of the stored input mode; other values leave them.
  const int mode = services::get_int(engine(), prefs_keys::kMobileControl);
  if (mode == prefs_keys::kControlTouch) {
    Steeringimg.set_active(true);
    buttonsImage.set_active(false);
    TiltImage.set_active(false);
  }
  if (mode == prefs_keys::kControlSteeringWheel) {
    Steeringimg.set_active(false);
    buttonsImage.set_active(true);
    TiltImage.set_active(false);
  }
  if (mode == prefs_keys::kControlTilt) {
    Steeringimg.set_active(false);
    buttonsImage.set_active(false);
    TiltImage.set_active(true);
  }

  // 11. Smaller devices draw less far; 5000 MB and more keep the scene's range.
  if (auto memory = services::device_memory_mb(engine())) {
    if (auto* camera = drvcam.get()) {
      if (*memory >= 2051 && *memory <= 4999) camera->far_clip = 200;
      if (*memory <= 2050) camera->far_clip = 160;
    }
  }

  // 12. The loader always stands at its start point, shown or not.
  place_at(Loader, at(StartPosition1, L));

  // Once the main menu has set the first volumes, the level's sliders and
  // effects start where the player left them (the kept music already does).
  if (services::get_int(engine(), prefs_keys::kVolumesSet) == 1) {
    const float music = services::get_float(engine(), prefs_keys::kMusic);
    const float sound = services::get_float(engine(), prefs_keys::kSound);
    if (auto* slider = MusicSlider.get()) slider->set_value_without_notify(music);
    if (auto* slider = SoundSlider.get()) slider->set_value_without_notify(sound);
    if (auto* source = Sound.get()) source->volume = sound;
  }
}

void GamePlay::set_engine_sound(const engine::ObjectRef& vehicle, float min, float max, float idle) {
  if (auto* o = vehicle.get())
    if (auto* vc = o->get_component<platform::vehicle::VehicleController>()) vc->set_engine_sound(min, max, idle);
}

}  // namespace game
