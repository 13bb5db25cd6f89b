/*
 * Gives the browser page a JSON summary of the session that was exposed last. Only a plain pointer
 * is kept, and each call from the page reads the values afresh.
 */
#include "host/PageStatus.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>

#include "GameSession.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneManager.h"
#include "game/frontend/LevelSelection.h"
#include "game/level/GamePlay.h"
#include "game/hud/LevelHud.h"
#include "platform/Prefs.h"

namespace sitedrive {
namespace {
GameSession* exposed = nullptr;
}

void expose_status_to_page(GameSession& session) { exposed = &session; }

}  // namespace sitedrive

extern "C" EMSCRIPTEN_KEEPALIVE const char* sitedrive_status() {
  // Static, so the returned pointer stays valid after the return. The next call overwrites the
  // text, so a caller must copy it first.
  static std::string text;
  // Until a session is exposed this stays a JSON null, and the page receives the text null.
  nlohmann::json j;
  if (sitedrive::GameSession* s = sitedrive::exposed) {
    engine::Engine& e = s->engine();
    j["scene"] = e.scenes().active_name();
    j["level"] = game::LevelSelection::LevelNo;
    j["speed_kmh"] = game::level_hud_state(e).speed_kmh;
    j["cash"] = s->prefs().get_int("TotalCash");
    nlohmann::json passed = nlohmann::json::array();
    // Only a stored value of exactly 1 counts as passed: with levels0 and levels2 at 1, the list
    // is [0,2].
    for (int n = 0; n < game::GamePlay::kLevelCount; ++n)
      if (s->prefs().get_int("levels" + std::to_string(n)) == 1) passed.push_back(n);
    j["passed"] = passed;
  }
  text = j.dump();
  return text.c_str();
}
