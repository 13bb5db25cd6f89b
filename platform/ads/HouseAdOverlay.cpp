/*
 * Paints a full-window house ad and decides when the player may dismiss it. Each draw first
 * samples the ad service's state, then claims unowned presses and looks for a close request, and
 * paints only if the ad stays up. One card rectangle, derived from the window size, places the
 * card, its contents and the close button, so hit-testing and painting agree. Lengths are
 * multiplied by the canvas scale `s` or taken as fractions of the window or icon box.
 */
#include "platform/ads/HouseAdOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/imgui/UiDrawKit.h"
#include "engine/ui/imgui/UiInput.h"
#include "engine/ui/imgui/UiRenderer.h"

namespace platform {
namespace {

using namespace engine;

constexpr ImU32 kYellow = IM_COL32(250, 190, 30, 255);
constexpr ImU32 kInk = IM_COL32(26, 28, 34, 255);

// Centres the card, capped at 940 x 540 scaled units but leaving at least 7% of the width and 8%
// of the height free on each side. At scale 1 a 1280 x 720 window gives a 940 x 540 card at (170,
// 90).
ScreenRect card_rect(float w, float h) {
  float s = CanvasFit::for_window(w, h).scale;
  float cw = std::min(w * 0.86f, 940 * s), ch = std::min(h * 0.84f, 540 * s);
  return {(w - cw) * 0.5f, (h - ch) * 0.5f, cw, ch};
}

// `icon` selects the case in draw_icon; values other than 0 and 1 draw the roller.
struct Game {
  const char* name;
  const char* line;
  int icon;
};
// The tile loop and the tile width in draw() both use a literal 3, so change them together with
// this table.
constexpr Game kGames[] = {
    {"SiteCrane", "Lift steel to the top floor", 0},
    {"SiteDig", "Dig, load and haul the pit", 1},
    {"SiteRoll", "Flatten the new road", 2},
};

// Simple pictures of the three machines, in a w x h box at (x, y).
void draw_icon(ImDrawList* dl, int icon, const ScreenRect& b, float s) {
  // Shapes are placed by fractions of the box, so they resize with it; `s` only sets stroke widths
  // and corner radii. Later shapes paint over earlier ones, which is why windows follow cabs.
  ImU32 body = kYellow, dark = IM_COL32(60, 60, 66, 255);
  float x = b.x, y = b.y, w = b.w, h = b.h;
  float t = 5 * s;
  switch (icon) {
    case 0:  // tower crane: mast, jib, counter-jib, hook
      dl->AddRectFilled(ImVec2(x + w * 0.30f, y + h * 0.18f), ImVec2(x + w * 0.38f, y + h * 0.95f), body);
      dl->AddRectFilled(ImVec2(x + w * 0.08f, y + h * 0.16f), ImVec2(x + w * 0.95f, y + h * 0.24f), body);
      dl->AddRectFilled(ImVec2(x + w * 0.08f, y + h * 0.24f), ImVec2(x + w * 0.20f, y + h * 0.34f), dark);
      dl->AddLine(ImVec2(x + w * 0.34f, y + h * 0.02f), ImVec2(x + w * 0.95f, y + h * 0.18f), body, t * 0.5f);
      dl->AddLine(ImVec2(x + w * 0.80f, y + h * 0.24f), ImVec2(x + w * 0.80f, y + h * 0.62f), dark, t * 0.4f);
      dl->AddRectFilled(ImVec2(x + w * 0.72f, y + h * 0.62f), ImVec2(x + w * 0.88f, y + h * 0.72f), dark);
      dl->AddRectFilled(ImVec2(x + w * 0.18f, y + h * 0.92f), ImVec2(x + w * 0.50f, y + h * 0.98f), dark);
      break;
    case 1:  // excavator: tracks, cab, boom, stick, bucket
      dl->AddRectFilled(ImVec2(x + w * 0.06f, y + h * 0.78f), ImVec2(x + w * 0.62f, y + h * 0.96f), dark, 8 * s);
      dl->AddRectFilled(ImVec2(x + w * 0.10f, y + h * 0.52f), ImVec2(x + w * 0.58f, y + h * 0.78f), body, 4 * s);
      dl->AddRectFilled(ImVec2(x + w * 0.14f, y + h * 0.30f), ImVec2(x + w * 0.36f, y + h * 0.52f), body, 4 * s);
      dl->AddRectFilled(ImVec2(x + w * 0.17f, y + h * 0.34f), ImVec2(x + w * 0.33f, y + h * 0.46f), IM_COL32(150, 200, 230, 255));
      dl->AddLine(ImVec2(x + w * 0.50f, y + h * 0.56f), ImVec2(x + w * 0.74f, y + h * 0.14f), body, t * 1.6f);
      dl->AddLine(ImVec2(x + w * 0.74f, y + h * 0.14f), ImVec2(x + w * 0.90f, y + h * 0.56f), body, t * 1.2f);
      dl->AddTriangleFilled(ImVec2(x + w * 0.80f, y + h * 0.56f), ImVec2(x + w * 0.98f, y + h * 0.56f),
                            ImVec2(x + w * 0.92f, y + h * 0.78f), dark);
      break;
    default:  // road roller: drum, body, cab
      // Drum and rear wheel share a ground line: 0.74 + 0.22 and 0.84 + 0.12 both reach 0.96 of
      // the height.
      dl->AddCircleFilled(ImVec2(x + w * 0.24f, y + h * 0.74f), h * 0.22f, dark);
      dl->AddCircleFilled(ImVec2(x + w * 0.24f, y + h * 0.74f), h * 0.12f, IM_COL32(120, 120, 128, 255));
      dl->AddRectFilled(ImVec2(x + w * 0.40f, y + h * 0.50f), ImVec2(x + w * 0.94f, y + h * 0.82f), body, 6 * s);
      dl->AddRectFilled(ImVec2(x + w * 0.58f, y + h * 0.18f), ImVec2(x + w * 0.86f, y + h * 0.50f), body, 4 * s);
      dl->AddRectFilled(ImVec2(x + w * 0.62f, y + h * 0.24f), ImVec2(x + w * 0.82f, y + h * 0.42f), IM_COL32(150, 200, 230, 255));
      dl->AddCircleFilled(ImVec2(x + w * 0.80f, y + h * 0.84f), h * 0.12f, dark);
      dl->AddRectFilled(ImVec2(x + w * 0.10f, y + h * 0.44f), ImVec2(x + w * 0.42f, y + h * 0.52f), body);
      break;
  }
}

// Yellow and black warning stripes across a band.
void draw_hazard_band(ImDrawList* dl, const ScreenRect& band, float s) {
  dl->AddRectFilled(top_left(band), bottom_right(band), kYellow);
  dl->PushClipRect(top_left(band), bottom_right(band), true);
  float step = 36 * s;
  // Starts one band height to the left because each stripe leans right by that much, which would
  // otherwise leave the left end bare. At scale 1 the stripes are 36 wide and repeat every 72; the
  // clip rectangle trims those that overrun the ends.
  for (float x = band.x - band.h; x < band.x + band.w; x += step * 2) {
    ImVec2 q[4] = {ImVec2(x, band.y + band.h), ImVec2(x + band.h, band.y), ImVec2(x + band.h + step, band.y),
                   ImVec2(x + step, band.y + band.h)};
    dl->AddConvexPolyFilled(q, 4, kInk);
  }
  dl->PopClipRect();
}

}  // namespace

// Uses the same card as draw(), so clicks match the picture. For the 940 x 540 card at (170, 90)
// and scale 1 this is 170 x 56 at (916, 146), 24 in from the card's right edge.
ScreenRect HouseAdOverlay::close_button_rect(float w, float h) {
  float s = CanvasFit::for_window(w, h).scale;
  ScreenRect card = card_rect(w, h);
  return {card.x + card.w - 24 * s - 170 * s, card.y + 56 * s, 170 * s, 56 * s};
}

void HouseAdOverlay::draw(UiRenderer& ui, int w_in, int h_in) {
  // modal() reports this flag, and only draw() updates it, so draw() must also run after the ad
  // closes for input to be released.
  shown_last_frame_ = ads_.showing();
  if (!shown_last_frame_) return;
  const bool can_close = ads_.can_close();
  const double countdown_left = ads_.countdown_left();
  UiInput& input = ui.input();
  // ImGui's display size wins because the painting below uses its coordinates; without a context,
  // or with a zero size, each axis falls back to the caller's size.
  ImVec2 disp = ImGui::GetCurrentContext() ? ImGui::GetIO().DisplaySize : ImVec2(0, 0);
  float w = disp.x > 0 ? disp.x : static_cast<float>(w_in);
  float h = disp.y > 0 ? disp.y : static_cast<float>(h_in);
  ScreenRect close = close_button_rect(w, h);

  // Every press is ours while the ad shows.
  bool closed = false;
  for (Pointer& p : input.pointers()) {
    if (p.pressed_now && p.owner == PointerOwner::None) {
      p.owner = PointerOwner::Overlay;
      // Remembers whether the press began on the button. Closing needs both press and release
      // inside it, so sliding off cancels, and a press begun elsewhere can't close the ad by
      // ending there.
      p.control = close.contains(p.down_x, p.down_y) ? 1 : 0;
    }
    if (p.owner == PointerOwner::Overlay && p.control == 1 && p.released_now && close.contains(p.x, p.y)) closed = true;
  }
  for (const KeyEvent& k : input.key_events())
    if (!k.down && (k.key == "Escape" || k.key == "Return" || k.key == "Keypad Enter")) closed = true;
  // A request made during the count-down is dropped, not remembered.
  if (closed && can_close) {
    ads_.close();  // still modal next frame, so the closing press lands on nothing below
    return;
  }

  ImDrawList* dl = ImGui::GetWindowDrawList();
  float s = CanvasFit::for_window(w, h).scale;
  const UiFonts& f = ui.kit().fonts;
  dl->AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(8, 10, 14, 240));
  ScreenRect card = card_rect(w, h);
  float round = 22 * s;
  dl->AddRectFilled(top_left(card), bottom_right(card), IM_COL32(36, 40, 48, 255), round);
  // A strip of warning tape across the top, below the card's round corners.
  draw_hazard_band(dl, {card.x, card.y + 14 * s, card.w, 22 * s}, s);
  draw_text_box(dl, f.pick(15 * s, false), 15 * s, {card.x + 28 * s, card.y + 42 * s, 300 * s, 20 * s}, TextAlign::Left,
                IM_COL32(170, 175, 185, 255), "Advertisement");
  // The width stops 232 units short of the card's right edge, clear of the close button, which
  // begins 194 from it.
  draw_text_box(dl, f.pick(36 * s, true), 36 * s, {card.x + 28 * s, card.y + 66 * s, card.w - 260 * s, 44 * s},
                TextAlign::Left, IM_COL32(255, 255, 255, 255), "More from the SiteDrive crew");
  draw_text_box(dl, f.pick(22 * s, false), 22 * s, {card.x + 28 * s, card.y + 112 * s, card.w - 260 * s, 28 * s},
                TextAlign::Left, kYellow, "Our other construction games");

  float gap = 22 * s;
  // Takes off two 28-unit side margins and two gaps. At scale 1 a 940 x 540 card gives tiles of
  // 280 x 290 and, below, an icon of min(196, 190) = 190, leaving room for both text lines.
  float tile_w = (card.w - 56 * s - 2 * gap) / 3, tile_h = card.h - 250 * s;
  for (int i = 0; i < 3; ++i) {
    ScreenRect t{card.x + 28 * s + i * (tile_w + gap), card.y + 160 * s, tile_w, tile_h};
    dl->AddRectFilled(top_left(t), bottom_right(t), IM_COL32(52, 57, 68, 255), 14 * s);
    float icon = std::min(tile_w * 0.7f, tile_h - 100 * s);
    draw_icon(dl, kGames[i].icon, {t.center_x() - icon * 0.5f, t.y + 16 * s, icon, icon}, s);
    draw_text_box(dl, f.pick(28 * s, true), 28 * s, {t.x, t.y + 24 * s + icon, t.w, 34 * s}, TextAlign::Center,
                  IM_COL32(255, 255, 255, 255), kGames[i].name);
    draw_text_box(dl, f.pick(18 * s, false), 18 * s, {t.x + 10 * s, t.y + 58 * s + icon, t.w - 20 * s, 24 * s},
                  TextAlign::Center, IM_COL32(200, 205, 215, 255), kGames[i].line);
  }
  draw_text_box(dl, f.pick(22 * s, true), 22 * s, {card.x, card.y + card.h - 70 * s, card.w, 40 * s}, TextAlign::Center,
                IM_COL32(255, 255, 255, 230), "Free on your app store");

  if (can_close) {
    // Tests where the press began, not where the pointer is now, so the highlight stays while a
    // held pointer slides off.
    Pointer* held = nullptr;
    for (Pointer& p : input.pointers())
      if (p.owner == PointerOwner::Overlay && p.control == 1 && p.down) held = &p;
    dl->AddRectFilled(top_left(close), bottom_right(close), held ? IM_COL32(255, 215, 90, 255) : kYellow, 12 * s);
    float cx = close.x + 30 * s, cy = close.center_y(), a = 10 * s;
    dl->AddLine(ImVec2(cx - a, cy - a), ImVec2(cx + a, cy + a), kInk, 4 * s);
    dl->AddLine(ImVec2(cx - a, cy + a), ImVec2(cx + a, cy - a), kInk, 4 * s);
    draw_text_box(dl, f.pick(26 * s, true), 26 * s, {close.x + 50 * s, close.y, close.w - 60 * s, close.h}, TextAlign::Center,
                  kInk, "Close");
  } else {
    char text[32];
    // Rounds up, so 4.2 seconds left reads 5 and a last fraction reads 1 rather than 0.
    std::snprintf(text, sizeof text, "Close in %d", static_cast<int>(std::ceil(std::max(0.0, countdown_left))));
    dl->AddRect(top_left(close), bottom_right(close), IM_COL32(150, 155, 165, 200), 12 * s, 0, 2 * s);
    draw_text_box(dl, f.pick(22 * s, false), 22 * s, close, TextAlign::Center, IM_COL32(190, 195, 205, 255), text);
  }
}

}  // namespace platform
