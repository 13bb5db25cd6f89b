/*
 * Finds the game's data folder and builds a running session around one engine. The constructor
 * installs physics, registers the component types and sets the scene folder, then creates the
 * platform services and hands the engine plain pointers to them while the session keeps ownership.
 * Listeners pass store writes, advertisement events and browser addresses on to the engine's event
 * record.
 */
#include "GameSession.h"

#include <cstdlib>
#include <filesystem>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/SceneManager.h"
#include "game/GameTypes.h"
#include "platform/Ads.h"
#include "platform/Browser.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

namespace sitedrive {

namespace fs = std::filesystem;

// Returns the first candidate that holds a scenes folder: the environment variable, the installed
// layout, the compiled-in path, then the folders from the binary's own upwards. For
// /a/b/bin/sitedrive the last walk tries /a/b/bin, /a/b and /a, but not the root. With no match
// the result is the current folder.
std::string find_data_dir(const char* argv0) {
  auto has_data = [](const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p / "scenes", ec);
  };
  if (const char* env = std::getenv("SITEDRIVE_DATA_DIR"); env && *env && has_data(env)) return env;
  std::error_code ec;
  fs::path exe = fs::canonical("/proc/self/exe", ec);
  // When /proc/self/exe cannot be resolved, the binary's path is built from argv0 and the current
  // folder.
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  // An installed game: <prefix>/bin/sitedrive beside <prefix>/share/sitedrive.
  if (fs::path installed = exe.parent_path().parent_path() / "share" / "sitedrive"; has_data(installed))
    return installed.string();
#ifdef SITEDRIVE_DATA_DIR
  if (has_data(SITEDRIVE_DATA_DIR)) return SITEDRIVE_DATA_DIR;
#endif
  for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
    if (has_data(p)) return p.string();
  return ".";
}

GameSession::GameSession(const SessionOptions& o) : data_dir_(o.data_dir), headless_(o.headless) {
  engine_ = std::make_unique<engine::Engine>();
  engine::Engine& e = *engine_;
  physics_ = std::make_unique<engine::PhysicsWorld>();
  physics_->install(e);
  platform::vehicle::register_vehicle_types(e.types());
  game::register_game_types(e.types());
  e.scenes().set_scene_dir(o.scenes_dir.empty() ? data_dir_ + "/scenes" : o.scenes_dir);

  prefs_ = std::make_unique<platform::Prefs>(o.prefs_path.empty() ? platform::Prefs::default_path() : o.prefs_path,
                                             o.prefs_given ? platform::Prefs::Claim::GivenPath
                                                           : platform::Prefs::Claim::GamePath);
  prefs_->set_write_listener([&e](const std::string& key, const std::string& value) {
    e.record_event("prefs", key + "=" + value);
  });
  recording_ads_ = std::make_unique<platform::RecordingAds>();
  absent_ads_ = std::make_unique<platform::NoAds>();
  house_ads_ = std::make_unique<platform::HouseAds>();
  for (platform::AdService* ads : {static_cast<platform::AdService*>(recording_ads_.get()),
                                   static_cast<platform::AdService*>(house_ads_.get())})
    ads->set_listener([&e](const char* kind) { e.record_event("ad", kind); });
  browser_ = std::make_unique<platform::Browser>(headless_ ? platform::Browser::Mode::Record : platform::Browser::Mode::Open);
  browser_->set_listener([&e](const std::string& address) { e.record_event("browser", address); });
  device_ = std::make_unique<platform::Device>();
  controls_ = std::make_unique<platform::vehicle::DrivingControls>();
  controls_->remember_in(*prefs_);  // the package's own setting, from the last run

  e.set_service<platform::Prefs>(prefs_.get());
  e.set_service<platform::Browser>(browser_.get());
  e.set_service<platform::Device>(device_.get());
  e.set_service<platform::vehicle::DrivingControls>(controls_.get());
  // Comes after the three advertisement services are created, because it picks one of them to
  // install.
  set_ads_present(true);
}

GameSession::~GameSession() {
  // The physics world lets go of its bodies before the objects go.
  physics_.reset();
  // The engine goes while the services it points to still exist; the remaining members are
  // destroyed only after this body.
  engine_.reset();
}

std::string GameSession::prefs_refusal() const {
  if (prefs_->refusal().empty()) return "";
  return "--prefs " + prefs_->path() + ": " + prefs_->refusal() + "; the file was left as it is";
}

// May be called again during a session: it only changes which service the engine uses, and all
// three objects stay owned by the session.
void GameSession::set_ads_present(bool present) {
  platform::AdService* s = absent_ads_.get();
  if (present) s = headless_ ? static_cast<platform::AdService*>(recording_ads_.get()) : house_ads_.get();
  engine_->set_service<platform::AdService>(s);
}

}  // namespace sitedrive
