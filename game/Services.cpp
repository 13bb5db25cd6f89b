/*
 * Looks the wanted platform service up on the engine at every call and forwards to it, keeping no
 * pointer and no state between calls. A service installed or removed later is therefore noticed at
 * the next call. When the lookup gives null, getters return a neutral value and the other calls do
 * nothing.
 */
#include "game/Services.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "platform/Ads.h"
#include "platform/Browser.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "game/frontend/PrefsKeys.h"

namespace game::services {

int get_int(engine::Engine& e, std::string_view key) {
  auto* prefs = e.service<platform::Prefs>();
  return prefs ? prefs->get_int(key) : 0;
}

float get_float(engine::Engine& e, std::string_view key) {
  auto* prefs = e.service<platform::Prefs>();
  return prefs ? prefs->get_float(key) : 0.0f;
}

void set_int(engine::Engine& e, std::string_view key, int value) {
  if (auto* prefs = e.service<platform::Prefs>()) prefs->set_int(key, value);
}

void set_float(engine::Engine& e, std::string_view key, float value) {
  if (auto* prefs = e.service<platform::Prefs>()) prefs->set_float(key, value);
}

float store_and_read_back(engine::Engine& e, std::string_view key, float value) {
  auto* prefs = e.service<platform::Prefs>();
  if (!prefs) return value;
  prefs->set_float(key, value);
  // Reading back, rather than returning `value`, lets the caller apply exactly what a later
  // get_float() would start from.
  return prefs->get_float(key);
}

bool ads_present(engine::Engine& e) {
  auto* ads = e.service<platform::AdService>();
  // The null test has to come first: && then skips present() when there is no service.
  return ads && ads->present();
}

void request_interstitial(engine::Engine& e) {
  if (auto* ads = e.service<platform::AdService>()) ads->request_interstitial();
}

void request_banner(engine::Engine& e) {
  if (auto* ads = e.service<platform::AdService>()) ads->request_banner();
}

void open_link(engine::Engine& e, std::string_view url) {
  if (auto* browser = e.service<platform::Browser>()) browser->open(url);
}

// A reading of 2048 comes back as 2048; 0 or a negative reading becomes nullopt, so callers must
// handle "unknown" apart from a low figure.
std::optional<int> device_memory_mb(engine::Engine& e) {
  auto* device = e.service<platform::Device>();
  // 0 means the system would not say: unknown is not the same as small.
  if (!device || device->memory_mb() <= 0) return std::nullopt;
  return device->memory_mb();
}

void keep_screen_awake(engine::Engine& e) {
  if (auto* device = e.service<platform::Device>()) device->keep_screen_awake(true);
}

engine::AudioSource* tagged_audio(engine::Engine& e, std::string_view tag) {
  // Only the first match is asked for an AudioSource; if it has none, other objects with the same
  // tag are not tried.
  engine::GameObject* o = e.world().find_with_tag(tag).get();
  return o ? o->get_component<engine::AudioSource>() : nullptr;
}

// Two independent steps: stored_control() turns the mode into the number kept in the store, where
// the main menu's start() reads it, and the live controls switch at once. With no DrivingControls
// service the choice is still stored.
void choose_input_mode(engine::Engine& e, platform::vehicle::InputMode mode) {
  set_int(e, prefs_keys::kMobileControl, prefs_keys::stored_control(mode));
  if (auto* controls = e.service<platform::vehicle::DrivingControls>()) controls->set_input_mode(mode);
}

}  // namespace game::services
