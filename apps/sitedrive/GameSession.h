// GameSession: one running game — the engine with physics, every component type
// registered, the platform services installed, and the scene folder chosen.
// The command line, the scenario runner and the windowed runtime all start here.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"

namespace platform {
class Prefs;
class AdService;
class RecordingAds;
class NoAds;
class HouseAds;
class Browser;
class Device;
}  // namespace platform
namespace platform::vehicle {
class DrivingControls;
}
namespace engine {
class PhysicsWorld;
}

namespace sitedrive {

struct SessionOptions {
  std::string data_dir;    // holds scenes/ and assets/
  std::string scenes_dir;  // empty: data_dir/scenes
  std::string prefs_path;  // empty: the default location; ":memory:" for a throw-away store
  bool headless = true;    // recording ads and browser; no window
  bool prefs_given = false;  // the player named prefs_path: a file that is not our store is refused
};

class GameSession {
 public:
  explicit GameSession(const SessionOptions& options);
  ~GameSession();

  engine::Engine& engine() { return *engine_; }
  platform::Prefs& prefs() { return *prefs_; }
  platform::RecordingAds& recording_ads() { return *recording_ads_; }
  platform::HouseAds& house_ads() { return *house_ads_; }
  platform::Browser& browser() { return *browser_; }
  platform::Device& device() { return *device_; }
  platform::vehicle::DrivingControls& driving_controls() { return *controls_; }
  // Present: the recording (headless) or house (windowed) service; absent: none.
  void set_ads_present(bool present);
  // Why a store path the player named was refused ("" when the store is in use);
  // the command line then stops with status 2.
  std::string prefs_refusal() const;
  const std::string& data_dir() const { return data_dir_; }
  std::string asset_dir() const { return data_dir_ + "/assets"; }

 private:
  std::string data_dir_;
  bool headless_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<engine::PhysicsWorld> physics_;
  std::unique_ptr<platform::Prefs> prefs_;
  std::unique_ptr<platform::RecordingAds> recording_ads_;
  std::unique_ptr<platform::NoAds> absent_ads_;
  std::unique_ptr<platform::HouseAds> house_ads_;
  std::unique_ptr<platform::Browser> browser_;
  std::unique_ptr<platform::Device> device_;
  std::unique_ptr<platform::vehicle::DrivingControls> controls_;
};

// Where scenes/ and assets/ are: $SITEDRIVE_DATA_DIR, the source tree the binary
// was built from, or the folder above the binary.
std::string find_data_dir(const char* argv0);

}  // namespace sitedrive
