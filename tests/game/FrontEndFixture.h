// The real front-end scenes (main menu, level selection) on a running engine
// with physics, every game type and recording platform services, so that a
// test can walk menu -> level selection -> level -> menu and look at what the
// player sees. The store is passed in, so one store can serve two runs.
//
//   platform::Prefs prefs{":memory:"};
//   FrontEnd game(prefs);
//   game.load("MainMenu");
//   game.run(3.0);
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Ui.h"
#include "game/GameTypes.h"
#include "game/frontend/LevelSelection.h"
#include "game/frontend/MainMenu.h"
#include "platform/Ads.h"
#include "platform/Browser.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

namespace test {

class FrontEnd {
 public:
  static constexpr double kFrame = 1.0 / 60;

  explicit FrontEnd(platform::Prefs& prefs, bool with_ads = true) : prefs(prefs) {
    engine::set_log_quiet(true);
    physics.install(e);
    platform::vehicle::register_vehicle_types(e.types());
    game::register_game_types(e.types());
    e.set_service<platform::Prefs>(&prefs);
    if (with_ads) e.set_service<platform::AdService>(&ads);
    e.set_service<platform::Browser>(&browser);
    e.set_service<platform::Device>(&device);
    e.set_service<platform::vehicle::DrivingControls>(&controls);
    device.set_memory_mb_override(8192);
    e.scenes().set_scene_dir(std::string(SITEDRIVE_SOURCE_DIR) + "/scenes");
    game::LevelSelection::LevelNo = 0;
  }
  ~FrontEnd() { e.world().destroy_scene_objects(); }

  // Loads a scene at once; its start() has run on return.
  void load(const std::string& name) { ASSERT_EQ(e.scenes().load_now(name), ""); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) e.frame(kFrame);
  }
  // Advances game time frame by frame.
  void run(double seconds) {
    for (double t = 0; t + 1e-9 < seconds; t += kFrame) e.frame(kFrame);
  }
  std::string scene() { return e.scenes().active_name(); }

  // The scene's instance of component T (first in scene order).
  template <class T>
  T* find() {
    for (auto* o : e.world().objects_in_order())
      if (auto* c = o->get_component<T>()) return c;
    return nullptr;
  }
  game::MainMenu& menu() {
    auto* m = find<game::MainMenu>();
    if (!m) ADD_FAILURE() << "no MainMenu in scene " << scene();
    return *m;
  }
  game::LevelSelection& selection() {
    auto* s = find<game::LevelSelection>();
    if (!s) ADD_FAILURE() << "no LevelSelection in scene " << scene();
    return *s;
  }
  // The music that plays: the active object tagged "music".
  engine::AudioSource* music() {
    engine::GameObject* o = e.world().find_with_tag("music").get();
    return o ? o->get_component<engine::AudioSource>() : nullptr;
  }
  size_t music_objects() { return e.world().find_all_with_tag("music").size(); }
  static bool shown(const engine::ObjectRef& r) { return r.active_in_hierarchy(); }
  static engine::Button* button(const engine::ObjectRef& r) {
    engine::GameObject* o = r.get();
    return o ? o->get_component<engine::Button>() : nullptr;
  }

  platform::Prefs& prefs;
  engine::Engine e;
  engine::PhysicsWorld physics;
  platform::RecordingAds ads;
  platform::Browser browser{platform::Browser::Mode::Record};
  platform::Device device;
  platform::vehicle::DrivingControls controls;
};

}  // namespace test
