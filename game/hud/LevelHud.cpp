#include "game/hud/LevelHud.h"

#include <cmath>

#include "engine/ui/Ui.h"
#include "game/frontend/LevelSelection.h"
#include "game/level/GamePlay.h"
#include "game/vehicles/Lifter.h"
#include "game/vehicles/Player.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/dynamics/VehicleDynamics.h"

namespace game {
namespace {

GamePlay* level_controller(engine::Engine& e) {
  for (engine::GameObject* o : e.world().objects_in_order())
    if (auto* g = o->get_component<GamePlay>()) return g;
  return nullptr;
}

void add_markers(DriveHudState& s, const std::vector<engine::ObjectRef>& list, int L, unsigned color) {
  if (L < 0 || L >= static_cast<int>(list.size())) return;
  engine::GameObject* root = list[L].get();
  if (!root || !root->active_in_hierarchy()) return;
  engine::Vec3 p = root->transform().position();
  s.map_targets.push_back({p.x, p.z, color});
}

// The loader's next step, with the key that does it.
const char* loader_hint(Lifter::NextStep step) {
  switch (step) {
    case Lifter::NextStep::Pick: return "Drive into the heap and curl the bucket up (T) to scoop a load";
    case Lifter::NextStep::Drop: return "Take the load to the truck and tip the bucket (G) beside it";
    case Lifter::NextStep::Finish: return "Loading done: drive to the finish marker";
  }
  return "";
}

bool shown_at(const std::vector<engine::ObjectRef>& list, int L) { return GamePlay::at(list, L).active_in_hierarchy(); }

// The truck's next step, read from the markers and controls the level has shown;
// nullptr where the level's own instructions say it best.
const char* truck_hint(const GamePlay& g, int L) {
  if (shown_at(g.CompleteParking, L)) return "Drive onto the green marker to finish";
  if (g.Button1.active_in_hierarchy()) {
    if (!shown_at(g.RawMaterial1, L)) return "Hold Tip up (U) to tip the load";
    return "Load tipped: let the body down (J) and wait for the green marker";
  }
  if (shown_at(g.ShowParking, L)) return "Drive to the blue marker";
  return nullptr;
}

}  // namespace

bool level_panel_open(engine::Engine& e) {
  GamePlay* g = level_controller(e);
  if (!g) return false;
  for (const engine::ObjectRef& panel : g->Panel)
    if (panel.active_in_hierarchy()) return true;
  return g->StartPanel.active_in_hierarchy();
}

DriveHudState level_hud_state(engine::Engine& e) {
  DriveHudState s;
  platform::vehicle::VehicleController* vc = platform::vehicle::driven_vehicle(e);
  if (!vc || level_panel_open(e)) return s;
  engine::GameObject* v = &vc->game_object();
  s.visible = true;
  s.show_minimap = false;  // the scene's MINIMAP draws the site plan with the level's map markers
  // What the vehicle's own drivetrain reports: its gear (held in N while
  // parked) and engine speed, not guesses from how fast the body moves.
  s.speed_kmh = std::fabs(vc->speed_kmh());
  if (const auto* d = vc->dynamics()) s.top_speed_kmh = d->tuning().top_speed_kmh;
  s.gear = vc->gear();
  s.rpm01 = vc->rpm01();
  engine::Vec3 p = v->transform().position();
  s.map_self_x = p.x;
  s.map_self_z = p.z;
  s.map_self_yaw_deg = v->transform().yaw();
  if (GamePlay* g = level_controller(e)) {
    int L = LevelSelection::LevelNo;
    add_markers(s, g->ShowParking, L, hud_color(255, 200, 40));
    add_markers(s, g->Parking, L, hud_color(90, 200, 255));
    add_markers(s, g->CompleteParking, L, hud_color(80, 230, 90));
    if (L >= 0 && L < static_cast<int>(g->instructionpanels.size()))
      if (engine::GameObject* panel = g->instructionpanels[L].get())
        if (auto* t = panel->get_component<engine::Text>(); t && !panel->active_in_hierarchy())
          s.hint = t->text;  // once the level's instructions are closed, the task stays in view
    if (auto* lifter = v->get_component<Lifter>(); lifter && !s.hint.empty()) s.hint = loader_hint(lifter->next_step());
    if (v->get_component<Player>() && !s.hint.empty())
      if (const char* next = truck_hint(*g, L)) s.hint = next;
  }
  return s;
}

}  // namespace game
