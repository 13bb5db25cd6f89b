/*
 * Merges keyboard, gamepad and on-screen controls into one DriveInput, and draws the on-screen
 * part for the current input mode. Data goes round in a loop: draw() asks for the mode, lets
 * controls_ turn the touches into touch_, and paints the result; the next read_input() adds touch_
 * to the keys and pad and hands the sum to the drive callback. Touch steering therefore takes
 * effect one read after it was drawn. When there is no mode, draw() clears touch_ and resets the
 * controls, so nothing stays pressed. covers() answers only for controls drawn in the current
 * input frame.
 */
#include "platform/vehicle/onscreen/OnScreenControls.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/ui/imgui/UiDrawKit.h"
#include "engine/ui/imgui/UiRenderer.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

namespace platform::vehicle {
namespace {

using namespace engine;

float axis(SDL_GameController* pad, SDL_GameControllerAxis a) {
  // SDL reports -32768 to 32767, so full left comes out slightly below -1 and needs the clamp.
  float v = SDL_GameControllerGetAxis(pad, a) / 32767.0f;
  // The rest of the range is not rescaled, so the output jumps from 0 to 0.12 at the edge of the
  // dead zone.
  return std::fabs(v) < 0.12f ? 0.0f : std::clamp(v, -1.0f, 1.0f);  // dead zone
}

ImU32 with_alpha(ImU32 c, float a) {
  unsigned alpha = static_cast<unsigned>(std::clamp(((c >> IM_COL32_A_SHIFT) & 0xFF) * a, 0.0f, 255.0f));
  return (c & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

// A rect shrunk about its bottom centre: a pedal or button pushed down.
ScreenRect pushed(const ScreenRect& r, bool down) {
  if (!down) return r;
  float k = 0.93f;
  // For a 100 by 100 rect this moves x by 3.5 and y by 7 and leaves 93 by 93, so the bottom edge
  // stays where it was.
  return {r.x + r.w * (1 - k) * 0.5f, r.y + r.h * (1 - k), r.w * k, r.h * k};
}

void draw_wheel_shape(ImDrawList* dl, float cx, float cy, float r, float radians, ImU32 col) {
  // The stroke is centred on its radius, so the rim covers 0.76 r to 0.96 r.
  dl->AddCircle(ImVec2(cx, cy), r * 0.86f, col, 0, r * 0.2f);
  dl->AddCircleFilled(ImVec2(cx, cy), r * 0.2f, col);
  // Spokes to the left, right and bottom; the top marker shows how far it is turned.
  for (float a : {0.0f, kPi * 0.5f, kPi}) {
    // Screen y grows downwards, so a positive angle turns the wheel clockwise and pi / 2 is the
    // bottom spoke.
    float t = a + radians;
    dl->AddLine(ImVec2(cx, cy), ImVec2(cx + std::cos(t) * r * 0.8f, cy + std::sin(t) * r * 0.8f), col, r * 0.13f);
  }
  float top = -kPi * 0.5f + radians;
  dl->AddCircleFilled(ImVec2(cx + std::cos(top) * r * 0.86f, cy + std::sin(top) * r * 0.86f), r * 0.1f,
                      IM_COL32(230, 60, 40, 255));
}

}  // namespace

// Binds the callbacks to the engine, which is captured by reference and must outlive this object.
// The driven vehicle is looked up at each call, so a change of vehicle needs no rewiring. Without
// a vehicle the mode is empty, which hides the controls, and input is dropped; without a
// DrivingControls service the touch buttons are used.
OnScreenControls::OnScreenControls(engine::Engine& e)
    : OnScreenControls(
          [&e]() -> std::optional<InputMode> {
            if (!driven_vehicle(e)) return std::nullopt;
            auto* modes = e.service<DrivingControls>();
            return modes ? modes->mode() : InputMode::TouchButtons;
          },
          [&e](const DriveInput& in) {
            if (VehicleController* vc = driven_vehicle(e)) vc->set_drive_input(in);
          }) {}

OnScreenControls::OnScreenControls(DrivenMode driven_mode, Drive drive)
    : driven_mode_(std::move(driven_mode)), drive_(std::move(drive)) {}

OnScreenControls::~OnScreenControls() = default;

void OnScreenControls::read_input(const engine::OverlayInput& input) {
  // Gas and brake pedal apart first, so that each source presses them as its own.
  float gas = 0, brake = 0;
  DriveInput in;
  // Letters typed into a text field must not drive the vehicle. The gamepad below is still read
  // while typing.
  if (input.keys && !input.typing) {
    const uint8_t* k = input.keys;
    if (k[SDL_SCANCODE_UP] || k[SDL_SCANCODE_W]) gas = 1;
    if (k[SDL_SCANCODE_DOWN] || k[SDL_SCANCODE_S]) brake = 1;
    // Separate ifs rather than an else, so left and right held together cancel out.
    if (k[SDL_SCANCODE_LEFT] || k[SDL_SCANCODE_A]) in.steer -= 1;
    if (k[SDL_SCANCODE_RIGHT] || k[SDL_SCANCODE_D]) in.steer += 1;
    if (k[SDL_SCANCODE_SPACE]) in.handbrake = true;
  }
  if (SDL_GameController* pad = input.pad) {
    in.steer = std::clamp(in.steer + axis(pad, SDL_CONTROLLER_AXIS_LEFTX), -1.0f, 1.0f);
    // The strongest source wins instead of adding up, so a key and a trigger together still give
    // at most 1.
    gas = std::max(gas, axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    brake = std::max(brake, axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_X)) in.handbrake = true;
  }
  // The on-screen controls of the last frame add to the keys.
  gas = std::max(gas, touch_.throttle);
  // The touch throttle is one signed value, positive for gas and negative for brake. At -0.6 the
  // gas line above changes nothing, as gas is at least 0, and the brake becomes at least 0.6.
  brake = std::max(brake, -touch_.throttle);
  if (touch_.steer != 0) in.steer = std::clamp(in.steer + touch_.steer, -1.0f, 1.0f);
  in.handbrake = in.handbrake || touch_.handbrake;
  // Both pedals pressed work against each other: gas 1 and brake 0.4 give 0.6, and both at 1 give
  // 0.
  in.throttle = gas - brake;  // the brake pedal brakes and, at a standstill, reverses
  if (drive_) drive_(in);
}

bool OnScreenControls::covers(float x, float y) const {
  // The frame comparison stops a layout from an earlier frame from claiming touches once the
  // controls are no longer being drawn.
  return drawn_ && input_ && drawn_frame_ == input_->frame() && controls_.over_control(x, y);
}

void OnScreenControls::draw(UiRenderer& ui, int w, int h) {
  // Cleared before the early return below; otherwise a pedal held while the controls disappear
  // would keep driving through read_input().
  touch_ = {};
  std::optional<InputMode> mode = driven_mode_ ? driven_mode_() : std::nullopt;
  // Hiding is treated just like having no vehicle, so it also releases whatever was held.
  if (hidden_ && hidden_()) mode.reset();
  drawn_ = mode.has_value();
  input_ = &ui.input();
  drawn_frame_ = ui.input().frame();
  if (!drawn_) {
    controls_.reset();
    return;
  }
  ImVec2 d = display_size(w, h);
  std::optional<std::array<float, 3>> accel;
  if (*mode == InputMode::Tilt) accel = accelerometer_.read();
  // This must come before the drawing: the helpers below read the layout, pressed states and
  // angles from controls_. The accelerometer is read only in tilt mode; the other modes pass an
  // empty reading.
  touch_ = controls_.update(ui.input(), *mode, d.x, d.y, ImGui::GetIO().DeltaTime, accel);
  const UiDrawKit& kit = ui.kit();
  switch (*mode) {
    case InputMode::Tilt: draw_tilt(kit); break;
    case InputMode::SteeringWheel: draw_wheel(kit); break;
    case InputMode::Joystick: draw_stick(kit); break;
    case InputMode::TouchButtons: break;
  }
  draw_pedals_and_buttons(kit);
}

void OnScreenControls::draw_pedals_and_buttons(const UiDrawKit& kit) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const DriveControlsLayout& l = controls_.layout();
  float s = l.scale;
  // Draws the named image, or the fallback shape when the kit returns texture 0. A rect without
  // width means the control is absent and is skipped. The fallback gets the already shrunk rect,
  // so both look pushed in the same way.
  auto image_or = [&](const char* name, const ScreenRect& r, bool down, auto&& fallback) {
    if (r.w <= 0) return;
    ScreenRect p = pushed(r, down);
    ImU32 tint = down ? IM_COL32(205, 205, 205, 255) : IM_COL32(255, 255, 255, 235);
    if (unsigned tex = kit.texture(name)) draw_texture(dl, tex, p, tint);
    else fallback(p, down);
  };
  // Without the images: pedals of the same proportions as the images' (gas tall, brake wide).
  auto pedal_shape = [&](ImU32 rim, float fw, float fh) {
    // The parameters are captured by value because they are gone once pedal_shape returns; dl and
    // s belong to the enclosing function and outlive the closure.
    return [&, rim, fw, fh](const ScreenRect& area, bool down) {
      // Centres the pedal in its area: the gas pedal's 0.55 and 0.92 turn 100 by 200 into 55 by
      // 184, inset by 22.5 and 8.
      ScreenRect p{area.x + area.w * (1 - fw) * 0.5f, area.y + area.h * (1 - fh) * 0.5f, area.w * fw, area.h * fh};
      float round = 14 * s;
      dl->AddRectFilled(top_left(p), bottom_right(p), with_alpha(rim, down ? 1.0f : 0.9f), round);
      ScreenRect in{p.x + 10 * s, p.y + 10 * s, p.w - 20 * s, p.h - 20 * s};
      dl->AddRectFilled(top_left(in), bottom_right(in), IM_COL32(150, 150, 155, 255), round * 0.6f);
      for (float y = in.y + 12 * s; y < in.y + in.h - 6 * s; y += 16 * s)
        dl->AddLine(ImVec2(in.x + 8 * s, y), ImVec2(in.x + in.w - 8 * s, y), IM_COL32(90, 90, 95, 255), 4 * s);
    };
  };
  auto arrow_shape = [&](bool left) {
    return [&, left](const ScreenRect& p, bool down) {
      dl->AddRectFilled(top_left(p), bottom_right(p), IM_COL32(30, 32, 38, down ? 200 : 140), 20 * s);
      float cx = p.center_x(), cy = p.center_y(), a = p.w * 0.3f;
      float dir = left ? -1.0f : 1.0f;
      // In a rect 100 wide, a is 30: the tip lies 30 from the centre, the base 18 on the other
      // side.
      dl->AddTriangleFilled(ImVec2(cx + dir * a, cy), ImVec2(cx - dir * a * 0.6f, cy - a),
                            ImVec2(cx - dir * a * 0.6f, cy + a), IM_COL32(240, 240, 240, 255));
    };
  };
  image_or("arrow_left", l.left, controls_.pressed_left(), arrow_shape(true));
  image_or("arrow_right", l.right, controls_.pressed_right(), arrow_shape(false));
  image_or("pedal_brake", l.brake, controls_.pressed_brake(), pedal_shape(IM_COL32(200, 50, 40, 255), 0.8f, 0.62f));
  image_or("pedal_gas", l.gas, controls_.pressed_gas(), pedal_shape(IM_COL32(40, 170, 70, 255), 0.55f, 0.92f));

  // Handbrake: a round button with the parking sign.
  const ScreenRect& hb = l.handbrake;
  if (hb.w > 0) {
    bool down = controls_.pressed_handbrake();
    ScreenRect p = pushed(hb, down);
    ImU32 tint = down ? IM_COL32(255, 150, 130, 255) : IM_COL32(255, 255, 255, 230);
    if (unsigned tex = kit.texture("button_round")) draw_texture(dl, tex, p, tint);
    else dl->AddCircleFilled(ImVec2(p.center_x(), p.center_y()), p.w * 0.5f, with_alpha(tint, 0.8f));
    float px = p.h * 0.48f;
    draw_text_box(dl, kit.fonts.pick(px, true), px, p, TextAlign::Center,
                  down ? IM_COL32(170, 20, 10, 255) : IM_COL32(60, 60, 70, 255), "P");
  }
}

void OnScreenControls::draw_wheel(const UiDrawKit& kit) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ControlCircle& c = controls_.layout().wheel;
  // The image and the drawn fallback share this angle, so the wheel turns alike with either.
  float radians = controls_.wheel().degrees() * kDegToRad;
  ImU32 tint = controls_.wheel().held() ? IM_COL32(255, 255, 255, 255) : IM_COL32(255, 255, 255, 225);
  if (unsigned tex = kit.texture("steering_wheel")) draw_texture_rotated(dl, tex, c.cx, c.cy, c.r, c.r, radians, tint);
  else draw_wheel_shape(dl, c.cx, c.cy, c.r, radians, IM_COL32(70, 72, 80, 230));
}

void OnScreenControls::draw_stick(const UiDrawKit& kit) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ControlCircle& c = controls_.layout().stick;
  float s = controls_.layout().scale;
  dl->AddCircleFilled(ImVec2(c.cx, c.cy), c.r, IM_COL32(20, 22, 28, 110), 0);
  dl->AddCircle(ImVec2(c.cx, c.cy), c.r, IM_COL32(230, 230, 230, 150), 0, 3 * s);
  // Marks for the four directions.
  for (int i = 0; i < 4; ++i) {
    float a = i * kPi * 0.5f;
    ImVec2 p(c.cx + std::cos(a) * c.r * 0.8f, c.cy + std::sin(a) * c.r * 0.8f);
    dl->AddCircleFilled(p, 4 * s, IM_COL32(230, 230, 230, 120));
  }
  float knob = c.r * 0.42f;
  const StickReading& st = controls_.stick();
  // The knob may overhang the base circle by half its radius. With c.r at 100 the knob is 42 and
  // the travel 79, so at a knob_x of 1 its edge reaches 121.
  float travel = c.r - knob * 0.5f;
  ScreenRect k{c.cx + st.knob_x * travel - knob, c.cy + st.knob_y * travel - knob, 2 * knob, 2 * knob};
  if (unsigned tex = kit.texture("button_round")) draw_texture(dl, tex, k, IM_COL32(255, 255, 255, 240));
  else dl->AddCircleFilled(ImVec2(k.center_x(), k.center_y()), knob, IM_COL32(235, 235, 240, 240), 0);
}

void OnScreenControls::draw_tilt(const UiDrawKit& kit) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const DriveControlsLayout& l = controls_.layout();
  float s = l.scale;
  const ScreenRect& bar = l.tilt_bar;
  float cy = bar.center_y();
  dl->AddRectFilled(ImVec2(bar.x, cy - 5 * s), ImVec2(bar.x + bar.w, cy + 5 * s), IM_COL32(20, 22, 28, 150), 5 * s);
  dl->AddLine(ImVec2(bar.center_x(), bar.y), ImVec2(bar.center_x(), bar.y + bar.h), IM_COL32(230, 230, 230, 160), 2 * s);
  // A steer value of 1 puts the marker 10 units short of the bar's end: on a bar 400 wide at scale
  // 1 it moves 190 from the centre.
  float x = bar.center_x() + controls_.tilt_steer_value() * (bar.w * 0.5f - 10 * s);
  dl->AddCircleFilled(ImVec2(x, cy), 12 * s, IM_COL32(250, 170, 30, 255), 0);

  const ScreenRect& b = l.calibrate;
  // Only the look of the button is decided here; the press itself was handled in
  // controls_.update().
  bool down = controls_.pressed_calibrate();
  dl->AddRectFilled(top_left(b), bottom_right(b), down ? IM_COL32(80, 86, 100, 230) : IM_COL32(40, 44, 52, 200), 12 * s);
  float px = 24 * s;
  draw_text_box(dl, kit.fonts.pick(px, true), px, b, TextAlign::Center, IM_COL32(255, 255, 255, 255), "Calibrate");
}

}  // namespace platform::vehicle
