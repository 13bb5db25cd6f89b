// OnScreenControls: the vehicle package's driving controls in a window. While a
// vehicle is driven it draws the on-screen controls of the chosen input mode
// (TouchControls.h: arrows, tilt, wheel or stick, with pedals and a handbrake) and
// hands the driven vehicle the frame's controls: keyboard (arrows or WASD, Space
// for the handbrake), game controller (left stick, triggers, X) and the on-screen
// controls together. The brake pedal brakes and, held at a standstill, reverses.
//
// Images come from assets/ui (arrow_left, arrow_right, pedal_gas, pedal_brake,
// steering_wheel, button_round), drawn shapes stand in for missing ones. Tilt
// steers from the first accelerometer SDL reports, else from the mouse's
// horizontal position.
//
//   platform::vehicle::OnScreenControls controls(engine);   // the driven vehicle, the mode service
//   ui.add_overlay(&controls);
#pragma once
#include <SDL.h>

#include <array>
#include <functional>
#include <optional>

#include "engine/ui/imgui/UiOverlay.h"
#include "platform/vehicle/onscreen/TouchControls.h"
#include "platform/vehicle/onscreen/host/Accelerometer.h"

namespace engine {
class Engine;
struct UiDrawKit;
}

namespace platform::vehicle {

class OnScreenControls final : public engine::UiOverlay {
 public:
  // The input mode while a vehicle is driven, nullopt while none is.
  using DrivenMode = std::function<std::optional<InputMode>()>;
  // Receives the frame's merged controls.
  using Drive = std::function<void(const DriveInput&)>;

  // Drives the engine's driven vehicle in the mode of its DrivingControls service.
  explicit OnScreenControls(engine::Engine& engine);
  OnScreenControls(DrivenMode driven_mode, Drive drive);
  ~OnScreenControls() override;
  OnScreenControls(const OnScreenControls&) = delete;
  OnScreenControls& operator=(const OnScreenControls&) = delete;

  void read_input(const engine::OverlayInput& input) override;
  void draw(engine::UiRenderer& ui, int window_w, int window_h) override;
  bool live() const override { return drawn_; }
  bool covers(float x, float y) const override;
  void release() override { accelerometer_.close(); }

  // While `hidden` says so the controls are neither drawn nor pressed (a panel
  // of the game lies over the screen).
  void hide_while(std::function<bool()> hidden) { hidden_ = std::move(hidden); }

  const TouchControls& controls() const { return controls_; }
  // What the on-screen controls asked in the last frame drawn.
  const DriveInput& touch_input() const { return touch_; }

 private:
  void draw_pedals_and_buttons(const engine::UiDrawKit& kit);
  void draw_wheel(const engine::UiDrawKit& kit);
  void draw_stick(const engine::UiDrawKit& kit);
  void draw_tilt(const engine::UiDrawKit& kit);

  DrivenMode driven_mode_;
  Drive drive_;
  std::function<bool()> hidden_;
  TouchControls controls_;
  DriveInput touch_;
  bool drawn_ = false;
  uint64_t drawn_frame_ = 0;
  const engine::UiInput* input_ = nullptr;
  Accelerometer accelerometer_;
};

}  // namespace platform::vehicle
