// DrivingHud: the on-screen driving controls and the driving HUD, drawn over the
// scene UI while a vehicle is driven. Game-agnostic: the game fills a
// DriveHudState and applies the DriveTouchInput it gets back.
//
// Controls per input mode (0 arrows + pedals, 1 tilt + pedals, 2 steering wheel +
// pedals, 3 stick) are described in TouchControls.h; their images come from
// assets/ui (arrow_left, arrow_right, pedal_gas, pedal_brake, steering_wheel,
// button_round) with drawn shapes when an image is missing. Tilt steers from the
// first accelerometer SDL reports, else from the mouse's horizontal position.
// The HUD: a speed dial (km/h, needle, number, gear letter, engine speed arc) at the
// bottom centre, a round minimap at the top left (about 80 m to its rim; the
// vehicle an arrow, targets dots, those farther away pinned to the rim) and the
// task hint at the top centre.
//
// The free functions draw with the UiRenderer whose frame is open, in the frame
// order: ui.begin_frame(); ui.draw_scene_ui(...); then
//   DriveTouchInput t = draw_driving_controls(hud, w, h);
//   draw_hud(hud, w, h);
// w and h are the window's size; drawable pixels or window points both work, as
// the UI draws in ImGui's display units that follow the window.
#pragma once
#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/imgui/TouchControls.h"

namespace engine {

struct UiDrawKit;

// A colour as the HUD takes it: 0xAABBGGRR, ImGui's packing. hud_color(255, 200, 0)
constexpr unsigned hud_color(unsigned r, unsigned g, unsigned b, unsigned a = 255) {
  return (r & 255u) | (g & 255u) << 8 | (b & 255u) << 16 | (a & 255u) << 24;
}

struct DriveHudState {
  bool visible = false;  // false: neither HUD nor controls are drawn
  int input_mode = 0;    // 0 buttons, 1 tilt, 2 steering wheel, 3 joystick
  float speed_kmh = 0;   // the sign is ignored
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

class DrivingHud {
 public:
  static constexpr float kMinimapRadiusMetres = 80;

  DrivingHud(UiInput& input, const UiDrawKit& kit);
  ~DrivingHud();
  DrivingHud(const DrivingHud&) = delete;
  DrivingHud& operator=(const DrivingHud&) = delete;

  DriveTouchInput draw_driving_controls(const DriveHudState& state, int w, int h);
  void draw_hud(const DriveHudState& state, int w, int h);

  const TouchControls& controls() const { return controls_; }
  // Closes the accelerometer (before SDL shuts down).
  void close_sensor();

 private:
  std::optional<std::array<float, 3>> read_accelerometer();
  void draw_pedals_and_buttons();
  void draw_wheel();
  void draw_stick();
  void draw_tilt();
  void draw_speed_dial(const DriveHudState& s, float w, float h);
  void draw_minimap(const DriveHudState& s);
  void draw_hint(const DriveHudState& s, float w);

  UiInput& input_;
  const UiDrawKit& kit_;
  TouchControls controls_;
  SDL_Sensor* sensor_ = nullptr;
  bool sensor_tried_ = false;
  bool sensor_subsystem_ = false;
};

// With the UiRenderer whose frame is open (nothing, said once, outside a frame).
DriveTouchInput draw_driving_controls(const DriveHudState& state, int w, int h);
void draw_hud(const DriveHudState& state, int w, int h);

}  // namespace engine
