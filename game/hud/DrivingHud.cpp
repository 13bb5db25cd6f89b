/*
 * Paints the driving HUD into the current ImGui window. On each call draw() fetches one state
 * snapshot, records its visibility for live(), stores the UI's kit and then hands the same
 * snapshot to the dial, minimap and hint painters. Those painters use kit_, so it must be set
 * before they run. They append to one draw list, where later shapes cover earlier ones, and
 * multiply their sizes by the CanvasFit scale so that proportions hold across window sizes.
 */
#include "game/hud/DrivingHud.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Math.h"
#include "engine/ui/imgui/UiDrawKit.h"
#include "engine/ui/imgui/UiRenderer.h"

namespace game {
namespace {

using namespace engine;

// ImGui's anti-aliased fill wants clockwise (on screen) corners.
void fill_triangle(ImDrawList* dl, ImVec2 a, ImVec2 b, ImVec2 c, ImU32 col) {
  // With y pointing down the screen, a positive cross product means clockwise; swapping two
  // corners reverses a negative one.
  float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (cross < 0) std::swap(b, c);
  dl->AddTriangleFilled(a, b, c, col);
}

ImU32 with_alpha(ImU32 c, float a) {
  // Scales the colour's own alpha instead of replacing it: 255 at 0.7 gives 178. The clamp keeps
  // the result within one byte.
  unsigned alpha = static_cast<unsigned>(std::clamp(((c >> IM_COL32_A_SHIFT) & 0xFF) * a, 0.0f, 255.0f));
  return (c & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

}  // namespace

DialScale dial_scale(float top_speed_kmh) {
  DialScale s;
  // The test is negated so that NaN, which fails every ordered comparison, also falls back to the
  // default dial.
  if (!(top_speed_kmh > 0) || !std::isfinite(top_speed_kmh)) return s;
  // Adds 10 km/h and rounds up to a multiple of 20: 90 gives 100, 91 gives 120. The cap at 1000
  // keeps the conversion to int in range.
  s.max_kmh = static_cast<int>(std::ceil((std::min(top_speed_kmh, 1000.0f) + 10) / 20)) * 20;
  // At most seven numbers round the dial, each a multiple of 20.
  s.label_step = 20 * ((s.max_kmh / 20 + 5) / 6);
  // label_step is at least 20, so this is never zero and the dial's tick loop advances. A top
  // speed of 240 gives a range of 260, numbers every 60 and ticks every 15.
  s.tick_step = s.label_step / 4;
  return s;
}

float DialScale::fraction(float speed_kmh) const {
  // Clamping would not remove a NaN, so it is handled first; infinity of either sign reads as full
  // scale.
  if (!std::isfinite(speed_kmh)) return std::isinf(speed_kmh) ? 1.0f : 0.0f;
  return std::clamp(std::fabs(speed_kmh) / static_cast<float>(max_kmh), 0.0f, 1.0f);
}

void DrivingHud::draw(UiRenderer& ui, int w, int h) {
  const DriveHudState state = state_ ? state_() : DriveHudState{};
  // Set before the early return, so live() also turns false when the HUD is hidden.
  shown_ = state.visible;
  if (!state.visible) return;
  kit_ = &ui.kit();
  ImVec2 d = display_size(w, h);
  draw_speed_dial(state, d.x, d.y);
  if (state.show_minimap) draw_minimap(state);
  if (!state.hint.empty()) draw_hint(state, d.x);
}

void DrivingHud::draw_speed_dial(const DriveHudState& st, float w, float h) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float s = CanvasFit::for_window(w, h).scale;
  float r = 92 * s;
  ImVec2 c(w * 0.5f, h - 24 * s - r);
  float speed = std::isfinite(st.speed_kmh) ? std::fabs(st.speed_kmh) : 0.0f;
  const DialScale scale = dial_scale(st.top_speed_kmh);
  // ImGui angles grow clockwise on screen: the scale starts at the lower left (135 degrees),
  // passes over the top and ends at the lower right, leaving a 90-degree gap below.
  const float start = kPi * 0.75f, sweep = kPi * 1.5f;
  auto angle = [&](float v) { return start + sweep * scale.fraction(v); };

  dl->AddCircleFilled(c, r, IM_COL32(18, 20, 26, 165), 0);
  dl->AddCircle(c, r, IM_COL32(235, 235, 235, 120), 0, 2 * s);
  // Engine speed around the rim.
  dl->PathArcTo(c, r * 0.93f, start, start + sweep, 48);
  dl->PathStroke(IM_COL32(255, 255, 255, 40), 0, 6 * s);
  if (st.rpm01 > 0.001f) {
    float rpm = std::clamp(st.rpm01, 0.0f, 1.0f);
    dl->PathArcTo(c, r * 0.93f, start, start + sweep * rpm, 48);
    dl->PathStroke(rpm > 0.85f ? IM_COL32(235, 70, 50, 230) : IM_COL32(250, 170, 30, 230), 0, 6 * s);
  }
  ImFont* small = kit_->fonts.pick(15 * s, false);
  for (int v = 0; v <= scale.max_kmh; v += scale.tick_step) {
    float a = angle(static_cast<float>(v));
    // Every second tick is long and every fourth carries a number: with ticks every 5, 10 is long
    // and 20 is also labelled.
    bool major = v % (2 * scale.tick_step) == 0;
    ImVec2 dir(std::cos(a), std::sin(a));
    float r0 = r * (major ? 0.70f : 0.76f), r1 = r * 0.84f;
    dl->AddLine(ImVec2(c.x + dir.x * r0, c.y + dir.y * r0), ImVec2(c.x + dir.x * r1, c.y + dir.y * r1),
                IM_COL32(235, 235, 235, major ? 220 : 120), (major ? 2.5f : 1.5f) * s);
    if (v % scale.label_step == 0) {
      char label[12];
      std::snprintf(label, sizeof label, "%d", v);
      float lr = r * 0.54f;
      ScreenRect box{c.x + dir.x * lr - 20 * s, c.y + dir.y * lr - 9 * s, 40 * s, 18 * s};
      draw_text_box(dl, small, 15 * s, box, TextAlign::Center, IM_COL32(220, 220, 220, 230), label);
    }
  }
  // Needle.
  float a = angle(speed);
  ImVec2 dir(std::cos(a), std::sin(a));
  dl->AddLine(ImVec2(c.x - dir.x * r * 0.12f, c.y - dir.y * r * 0.12f), ImVec2(c.x + dir.x * r * 0.8f, c.y + dir.y * r * 0.8f),
              IM_COL32(240, 60, 40, 255), 4 * s);
  dl->AddCircleFilled(c, 8 * s, IM_COL32(240, 60, 40, 255));
  // The number and unit in the lower half, where the needle does not reach at rest.
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(std::lround(speed)));
  float big = 38 * s;
  draw_text_box(dl, kit_->fonts.pick(big, true), big, {c.x - r, c.y + r * 0.22f, 2 * r, big}, TextAlign::Center,
                IM_COL32(255, 255, 255, 255), number);
  draw_text_box(dl, small, 15 * s, {c.x - r, c.y + r * 0.22f + big, 2 * r, 16 * s}, TextAlign::Center,
                IM_COL32(200, 200, 200, 230), "km/h");
  // Gear letter beside the dial.
  char gear[2] = {st.gear ? st.gear : 'N', 0};
  ImU32 gear_col = st.gear == 'R' ? IM_COL32(250, 140, 40, 255) : st.gear == 'D' ? IM_COL32(80, 220, 110, 255)
                                                                                  : IM_COL32(220, 220, 220, 255);
  ScreenRect g{c.x + r + 12 * s, c.y + r - 58 * s, 50 * s, 58 * s};
  dl->AddRectFilled(top_left(g), bottom_right(g), IM_COL32(18, 20, 26, 175), 10 * s);
  dl->AddRect(top_left(g), bottom_right(g), with_alpha(gear_col, 0.7f), 10 * s, 0, 2 * s);
  draw_text_box(dl, kit_->fonts.pick(40 * s, true), 40 * s, g, TextAlign::Center, gear_col, gear);
}

void DrivingHud::draw_minimap(const DriveHudState& st) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 disp = ImGui::GetIO().DisplaySize;
  float s = CanvasFit::for_window(disp.x, disp.y).scale;
  float r = 92 * s;
  ImVec2 c(24 * s + r, 24 * s + r);
  dl->AddCircleFilled(c, r, IM_COL32(16, 24, 20, 170), 0);
  dl->AddCircle(c, r * 0.5f, IM_COL32(255, 255, 255, 40), 0, 1.5f * s);
  dl->AddCircle(c, r, IM_COL32(235, 235, 235, 150), 0, 2.5f * s);

  float yaw = st.map_self_yaw_deg * kDegToRad;
  // Pixels per metre: at scale 1 this is (92 - 6) / 80 = 1.075, so a target reaches the pinning
  // rim of 83 pixels at about 77 m.
  float k = (r - 6 * s) / kMinimapRadiusMetres;
  // World offset (east, north) to the map, north-up or turned with the vehicle.
  auto to_map = [&](float dx, float dz) {
    if (!st.minimap_heading_up) return ImVec2(dx * k, -dz * k);
    // Projects the offset onto the vehicle's right and forward axes. At yaw 90 a target due east
    // gives right 0 and a positive fwd, so it lands straight above the centre, as screen y grows
    // downwards.
    float right = dx * std::cos(yaw) - dz * std::sin(yaw);
    float fwd = dx * std::sin(yaw) + dz * std::cos(yaw);
    return ImVec2(right * k, -fwd * k);
  };
  float rim = r - 9 * s;
  for (const auto& t : st.map_targets) {
    ImVec2 m = to_map(t.x - st.map_self_x, t.z - st.map_self_z);
    float len = std::sqrt(m.x * m.x + m.y * m.y);
    bool pinned = len > rim;
    // Only the length is shortened, so a pinned dot still shows the target's true direction.
    if (pinned) {
      m.x *= rim / len;
      m.y *= rim / len;
    }
    ImVec2 p(c.x + m.x, c.y + m.y);
    float dot = (pinned ? 5.5f : 7.0f) * s;
    dl->AddCircleFilled(p, dot + 2 * s, IM_COL32(0, 0, 0, 160));
    dl->AddCircleFilled(p, dot, t.color);
  }
  // North mark on the rim.
  ImVec2 n = to_map(0, 1);
  float nl = std::sqrt(n.x * n.x + n.y * n.y);
  if (nl > 0) {
    ImVec2 np(c.x + n.x / nl * (r - 14 * s), c.y + n.y / nl * (r - 14 * s));
    draw_text_box(dl, kit_->fonts.pick(16 * s, true), 16 * s, {np.x - 10 * s, np.y - 9 * s, 20 * s, 18 * s},
                  TextAlign::Center, IM_COL32(240, 90, 70, 255), "N");
  }
  // The vehicle: an arrow at the centre along its heading.
  ImVec2 f = st.minimap_heading_up ? ImVec2(0, -1) : ImVec2(std::sin(yaw), -std::cos(yaw));
  ImVec2 side(-f.y, f.x);
  float a = 15 * s;
  ImVec2 tip(c.x + f.x * a, c.y + f.y * a);
  ImVec2 back_l(c.x - f.x * a * 0.7f + side.x * a * 0.75f, c.y - f.y * a * 0.7f + side.y * a * 0.75f);
  ImVec2 back_r(c.x - f.x * a * 0.7f - side.x * a * 0.75f, c.y - f.y * a * 0.7f - side.y * a * 0.75f);
  ImVec2 notch(c.x - f.x * a * 0.3f, c.y - f.y * a * 0.3f);
  ImVec2 outline[4] = {tip, back_r, notch, back_l};
  // The arrow is concave at the notch, so it is filled as two triangles sharing the edge from tip
  // to notch. The outline goes first and the fills then cover its inner half.
  dl->AddPolyline(outline, 4, IM_COL32(0, 0, 0, 220), ImDrawFlags_Closed, 3 * s);
  fill_triangle(dl, tip, back_r, notch, IM_COL32(255, 255, 255, 255));
  fill_triangle(dl, tip, notch, back_l, IM_COL32(255, 255, 255, 255));
}

void DrivingHud::draw_hint(const DriveHudState& st, float w) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 disp = ImGui::GetIO().DisplaySize;
  float s = CanvasFit::for_window(disp.x, disp.y).scale;
  float px = 26 * s;
  ImFont* font = kit_->fonts.pick(px, true);
  float max_w = std::min(w * 0.5f, 700 * s);
  // One line if it fits, else wrapped at the widest the box may be.
  float one_line = font->CalcTextSizeA(px, FLT_MAX, 0, st.hint.c_str()).x + 1;
  float text_w = std::min(one_line, max_w);
  float text_h = text_box_height(font, px, text_w, st.hint);
  float pad_x = 22 * s, pad_y = 10 * s;
  float bw = text_w + 2 * pad_x, bh = text_h + 2 * pad_y;
  ScreenRect box{(w - bw) * 0.5f, 24 * s, bw, bh};
  // A box up to 48 scaled units high gets fully round ends; a taller one, as with wrapped text,
  // gets fixed corners of 16.
  dl->AddRectFilled(top_left(box), bottom_right(box), IM_COL32(16, 18, 24, 175), bh * 0.5f > 24 * s ? 16 * s : bh * 0.5f);
  draw_text_box(dl, font, px, {box.x + pad_x, box.y, box.w - 2 * pad_x, box.h}, TextAlign::Center,
                IM_COL32(255, 255, 255, 255), st.hint);
}

}  // namespace game
