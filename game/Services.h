// Null-safe reach from game code to the platform services that the
// application installs on the engine (store, advertisements, browser, device).
//
// An absent service makes its step be skipped and the rest of the operation run
// on: a store that is not there reads 0 and forgets writes, an advertising
// service that is absent (or reports itself not present) gets no requests.
//
//   services::set_int(engine(), prefs_keys::kOnce, 1);
//   services::request_interstitial(engine());
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/vehicle/DrivingControls.h"

namespace engine {
class Engine;
class AudioSource;
}  // namespace engine

namespace game::services {

// The persistent store. Absent keys, and an absent store, read 0.
int get_int(engine::Engine& e, std::string_view key);
float get_float(engine::Engine& e, std::string_view key);
void set_int(engine::Engine& e, std::string_view key, int value);
void set_float(engine::Engine& e, std::string_view key, float value);
// Stores `value` under `key` and returns what the store then holds (the value
// itself when there is no store), so a setting applied is the setting kept.
float store_and_read_back(engine::Engine& e, std::string_view key, float value);

// Advertisements: whether the service exists, and a request whose outcome is never examined.
bool ads_present(engine::Engine& e);
void request_interstitial(engine::Engine& e);
void request_banner(engine::Engine& e);

// The player chose driving controls (a settings button): stores the choice as
// "MobileControl" and switches the vehicle package to that mode.
void choose_input_mode(engine::Engine& e, platform::vehicle::InputMode mode);

// Opens an address in the system browser.
void open_link(engine::Engine& e, std::string_view url);

// The device's total memory in megabytes; nullopt without a device service or
// when the device cannot tell.
std::optional<int> device_memory_mb(engine::Engine& e);
void keep_screen_awake(engine::Engine& e);

// The audio source of the first active object carrying `tag`, or nullptr.
engine::AudioSource* tagged_audio(engine::Engine& e, std::string_view tag);

}  // namespace game::services
