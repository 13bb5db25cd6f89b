// DrivingHud: the game's driving HUD, drawn over the scene UI while a vehicle is
// driven: a speed dial (km/h, needle, number, gear letter, engine speed arc) at the
// bottom centre, a round minimap at the top left (about 80 m to its rim; the
// vehicle an arrow, targets dots, those farther away pinned to the rim) and the
// task hint at the top centre. What it shows comes from a DriveHudState source
// (LevelHud.h fills one from the level).
//
//   game::DrivingHud hud([&] { return game::level_hud_state(engine); });
//   ui.add_overlay(&hud);
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/imgui/UiOverlay.h"

namespace engine {
struct UiDrawKit;
}

namespace game {

// A colour as the HUD takes it: 0xAABBGGRR, ImGui's packing. hud_color(255, 200, 0)
constexpr unsigned hud_color(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
  return (r & 255u) | (g & 255u) << 8 | (b & 255u) << 16 | (a & 255u) << 24;
}

struct DriveHudState {
  bool visible = false;  // false: no HUD
  float speed_kmh = 0;   // the sign is ignored
  float top_speed_kmh = 0;  // the vehicle's; fixes the dial's range (0: unknown)
  char gear = 'D';       // D, R or N
  float rpm01 = 0;       // engine speed, 0..1 of its range
  std::string hint;      // the task, at the top centre; empty: none
  struct MapDot {
    float x = 0, z = 0;  // world position (metres)
    unsigned color = hud_color(255, 200, 40);
  };
  std::vector<MapDot> map_targets;
  float map_self_x = 0, map_self_z = 0;  // the vehicle's world position
  float map_self_yaw_deg = 0;            // its heading: 0 = +Z (north), 90 = +X (east)
  bool show_minimap = true;
  bool minimap_heading_up = false;  // false: north up
};

// The speed dial's range for a vehicle: fixed by its top speed with a little
// headroom, in steps of 20 km/h (60 when unknown), labelled so that labels never
// crowd each other. The needle is pinned at the end past the range.
struct DialScale {
  int max_kmh = 60;
  int label_step = 20;  // a number every label_step km/h
  int tick_step = 5;    // a tick every tick_step km/h
  // Where `speed_kmh` lies on the dial, 0..1 (its sign ignored; NaN reads 0).
  float fraction(float speed_kmh) const;
};
DialScale dial_scale(float top_speed_kmh);

class DrivingHud final : public engine::UiOverlay {
 public:
  static constexpr float kMinimapRadiusMetres = 80;

  explicit DrivingHud(std::function<DriveHudState()> state) : state_(std::move(state)) {}

  void draw(engine::UiRenderer& ui, int window_w, int window_h) override;
  bool live() const override { return shown_; }

 private:
  void draw_speed_dial(const DriveHudState& s, float w, float h);
  void draw_minimap(const DriveHudState& s);
  void draw_hint(const DriveHudState& s, float w);

  std::function<DriveHudState()> state_;
  const engine::UiDrawKit* kit_ = nullptr;  // the drawing UI's, during draw()
  bool shown_ = false;
};

}  // namespace game
