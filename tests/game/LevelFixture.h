// A gameplay scene built in code for the level controller's tests: one
// GamePlay with every list filled (one object per entry), the three vehicles,
// panels, UI elements, and the platform services in their recording forms.
//
// `Platform` stands for what outlives a scene (the store, the services), so a
// test can start the gameplay scene twice on the same saved state.
//
//   Platform platform;
//   LevelScene scene(platform);
//   scene.start(9);
//   EXPECT_FALSE(scene.controller(scene.gp->Player)->enabled());
#pragma once
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Camera.h"
#include "engine/scene/Binding.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/frontend/LevelSelection.h"
#include "game/level/GamePlay.h"
#include "game/props/OffsetScript.h"
#include "platform/Ads.h"
#include "platform/Browser.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/UniqueTempDir.h"

namespace test {

struct Platform {
  platform::Prefs prefs{std::string(platform::Prefs::memory_path)};
  platform::RecordingAds ads;
  platform::Browser browser{platform::Browser::Mode::Record};
  platform::Device device;
  platform::vehicle::DrivingControls controls;
  bool with_ads = true;  // false: no advertising service installed at all
};

// An engine wired as the game wires it (the platform's services, every component
// type) reading the shipped scenes.
inline void serve_shipped_game(engine::Engine& e, Platform& p) {
  engine::set_log_quiet(true);
  platform::vehicle::register_vehicle_types(e.types());
  game::register_game_types(e.types());
  e.set_service<platform::Prefs>(&p.prefs);
  if (p.with_ads) e.set_service<platform::AdService>(&p.ads);
  e.set_service<platform::Browser>(&p.browser);
  e.set_service<platform::Device>(&p.device);
  e.set_service<platform::vehicle::DrivingControls>(&p.controls);
  e.scenes().set_scene_dir(std::string(SITEDRIVE_SOURCE_DIR) + "/scenes");
}

// The level controller of the scene loaded, or null.
inline game::GamePlay* find_gameplay(engine::Engine& e) {
  for (auto* o : e.world().objects_in_order())
    if (auto* g = o->get_component<game::GamePlay>()) return g;
  return nullptr;
}

// Counts how often its object was switched on, to see an object restart.
class EnableCounter : public engine::Component {
  SD_COMPONENT(EnableCounter)
 public:
  int enables = 0;
  static void describe(engine::Binder<EnableCounter>&) {}
  void on_enable() override { ++enables; }
};

class LevelScene {
 public:
  static constexpr double kFrame = 1.0 / 60;

  // `active_scene`: a stub scene loaded first, so that the built objects belong
  // to a scene with a name and a build index (reloads can then be seen).
  explicit LevelScene(Platform& p, bool with_music = true, const char* active_scene = nullptr) : platform_(p) {
    engine::set_log_quiet(true);
    e.set_service<platform::Prefs>(&p.prefs);
    if (p.with_ads) e.set_service<platform::AdService>(&p.ads);
    e.set_service<platform::Browser>(&p.browser);
    e.set_service<platform::Device>(&p.device);
    e.set_service<platform::vehicle::DrivingControls>(&p.controls);
    platform::vehicle::register_vehicle_types(e.types());
    game::register_game_types(e.types());
    e.types().add<EnableCounter>();
    e.scenes().set_scene_dir(stub_scene_dir());
    if (active_scene) load_error = e.scenes().load_now(active_scene);
    build(with_music);
  }

  // A scene folder whose three scenes hold one object each, named after the
  // scene, so that a load can be seen to happen without the real scenes.
  static std::string stub_scene_dir() {
    namespace fs = std::filesystem;
    static const UniqueTempDir folder("stub-scenes");
    static const std::string dir = [] {
      const fs::path& d = folder.path();
      fs::create_directories(d / "prefabs");
      for (const char* name : {"MainMenu", "LevelSlection", "Gameplay"}) {
        std::ofstream(d / (std::string(name) + ".json"))
            << "{\"objects\": [{\"name\": \"" << name << "\"}]}\n";
      }
      return d.string();
    }();
    return dir;
  }

  // Makes the scene live with LevelNo = level and runs the first frame (the set-up).
  void start(int level) {
    game::LevelSelection::LevelNo = level;
    e.world().bring_to_life(objects_);
    e.frame(kFrame);
  }
  // Only the set-up, without the rest of the frame: a scene load it requests is
  // still pending (Engine::end_of_frame performs it).
  void begin(int level) {
    game::LevelSelection::LevelNo = level;
    e.world().bring_to_life(objects_);
    e.run_pending_starts();
  }

  // Advances unscaled time frame by frame, as the game loop does.
  void run(double seconds) {
    int frames = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < frames; ++i) e.frame(kFrame);
  }
  double now() const { return e.time().time; }
  // Advances until scaled time reaches `t` (never call while paused).
  void run_until(double t) {
    while (e.time().time < t - 1e-9) e.frame(kFrame);
  }

  bool shown(const engine::ObjectRef& o) const { return o.active_in_hierarchy(); }
  platform::vehicle::VehicleController* controller(const engine::ObjectRef& o) const {
    return o.get() ? o.get()->get_component<platform::vehicle::VehicleController>() : nullptr;
  }
  int interstitials() const { return platform_.ads.interstitials(); }

  engine::Engine e;
  std::string load_error;  // the error of loading `active_scene`, if any
  game::GamePlay* gp = nullptr;
  engine::ObjectRef music;     // the menu music, kept across loads, tagged "music"
  engine::ObjectRef audio;     // the level's own sound, tagged "audio"
  engine::ObjectRef level10_vehicle, level16_vehicle;
  engine::AudioSource* music_source = nullptr;
  engine::AudioSource* audio_source = nullptr;
  engine::Slider* music_slider = nullptr;
  engine::Slider* sound_slider = nullptr;
  engine::Text* label = nullptr;
  engine::Camera* camera = nullptr;
  EnableCounter* camera_restarts = nullptr;

 private:
  engine::ObjectRef make(const std::string& name, bool active = true, engine::ObjectRef parent = {}) {
    engine::ObjectRef o = e.world().create(name, parent);
    o.get()->set_active(active);
    objects_.push_back(o);
    return o;
  }
  std::vector<engine::ObjectRef> list(const std::string& name, int count, bool active) {
    std::vector<engine::ObjectRef> out;
    for (int i = 0; i < count; ++i) out.push_back(make(name + std::to_string(i), active));
    return out;
  }
  engine::ObjectRef vehicle(const std::string& name) {
    engine::ObjectRef o = make(name, false);
    o.get()->add_component<platform::vehicle::VehicleController>();
    return o;
  }

  void build(bool with_music) {
    engine::ObjectRef host = make("LevelController");
    gp = host.get()->add_component<game::GamePlay>();
    gp->Panel = list("Panel", 3, false);
    gp->Levels = list("Level", 20, false);
    for (int i = 0; i <= 20; ++i) {
      engine::ObjectRef sp = make("StartPosition" + std::to_string(i));
      sp.get()->transform().set_position({i * 10.0f, 0.5f, 5.0f});
      sp.get()->transform().set_euler({0, i * 15.0f + 5, 0});
      gp->StartPosition.push_back(sp);
      if (i == 20) break;
      engine::ObjectRef sp1 = make("StartPosition1_" + std::to_string(i));
      sp1.get()->transform().set_position({i * 10.0f, 0.5f, -20.0f});
      sp1.get()->transform().set_euler({0, 90.0f + i * 10, 0});
      gp->StartPosition1.push_back(sp1);
    }
    gp->BlackPanel = list("BlackPanel", 20, false);
    gp->BlackPanel1 = list("BlackPanel1_", 20, false);
    gp->SArrow = list("SArrow", 20, false);
    gp->instructionpanels = list("Instructions", 20, false);

    gp->Player = vehicle("DumpTruck");
    gp->Loader = vehicle("WheelLoader");
    gp->Trailer = vehicle("TrailerTruck");
    level10_vehicle = vehicle("PloughTruck");
    level16_vehicle = vehicle("CementTruck");
    for (int L = 0; L < 20; ++L) {
      engine::ObjectRef v = gp->Player;
      if (L == 1 || L == 9) v = gp->Loader;
      if (L == 8) v = gp->Trailer;
      if (L == 10) v = level10_vehicle;
      if (L == 16) v = level16_vehicle;
      gp->player.push_back(v);
    }
    for (const char* name : {"Belt0", "Belt1"}) {
      engine::ObjectRef belt = make(name);
      belt.get()->add_component<engine::MeshRenderer>();
      belt.get()->add_component<game::OffsetScript>()->set_enabled(false);
      gp->player.push_back(belt);
    }

    gp->Loading = make("Loading", false);
    gp->Map1 = make("Map1");
    gp->Map2 = make("Map2", false);
    gp->Map3 = make("Map3", false);
    gp->MINIMAP = make("MINIMAP");
    gp->Bricks = make("Bricks", false);
    gp->rawmattruck = make("rawmattruck", false);
    gp->sand = make("sand", false);
    gp->cement = make("cement", false);
    gp->Raw1 = make("Raw1");
    gp->Railway = make("Railway", false);
    gp->map = make("MapView", false);
    gp->TFPlane = make("TFPlane");
    auto* ground = gp->TFPlane.get()->add_component<engine::MeshRenderer>();
    ground->mesh = "plane";
    ground->size = {10, 1, 10};
    gp->Cube1 = make("Cube1");
    gp->Cube1.get()->add_component<engine::BoxCollider>();
    gp->EngineStart = make("EngineStart");
    gp->StartPanel = make("StartPanel", false);
    // A mix, so that "unchanged" can be told from any change.
    gp->Steeringimg = make("Steeringimg", true);
    gp->buttonsImage = make("buttonsImage", false);
    gp->TiltImage = make("TiltImage", true);

    engine::ObjectRef cam = make("DriveCamera");
    camera = cam.get()->add_component<engine::Camera>();
    camera->far_clip = 300;
    camera_restarts = cam.get()->add_component<EnableCounter>();
    gp->drvcam = engine::CRef<engine::Camera>(cam);
    gp->Drvcamera = cam;

    engine::ObjectRef lno = make("Lno");
    label = lno.get()->add_component<engine::Text>();
    gp->Lno = engine::CRef<engine::Text>(lno);
    engine::ObjectRef ms = make("MusicSlider");
    music_slider = ms.get()->add_component<engine::Slider>();
    gp->MusicSlider = engine::CRef<engine::Slider>(ms);
    engine::ObjectRef ss = make("SoundSlider");
    sound_slider = ss.get()->add_component<engine::Slider>();
    gp->SoundSlider = engine::CRef<engine::Slider>(ss);
    engine::ObjectRef fx = make("Sound");
    fx.get()->add_component<engine::AudioSource>();
    gp->Sound = engine::CRef<engine::AudioSource>(fx);

    audio = make("LevelAudio");
    audio.get()->set_tag("audio");
    audio_source = audio.get()->add_component<engine::AudioSource>();
    if (with_music) {
      music = make("MenuMusic");
      music.get()->set_tag("music");
      music.get()->dont_destroy_on_load();
      music_source = music.get()->add_component<engine::AudioSource>();
      music_source->play();
    }
  }

  Platform& platform_;
  std::vector<engine::ObjectRef> objects_;
};

}  // namespace test
