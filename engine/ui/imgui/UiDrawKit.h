// UiDrawKit: what the scene UI and the overlays above it (UiOverlay.h) share for
// drawing with ImGui: the fonts, the texture resolver and a few draw-list helpers.
//
// Fonts are DejaVu Sans, regular and bold, rasterised at 16, 24, 32 and 48 pixels
// times the window's canvas scale (and times the pixel density of a HiDPI
// drawable), so text stays sharp on phones and large monitors; text of other
// sizes is drawn from the nearest larger font.
// Textures are GL names; 0 means "none, draw a shape instead". All UI textures are
// stored bottom row first, so images are drawn with uv (0,1) at the top left.
#pragma once
#include <imgui.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Binding.h"
#include "engine/ui/imgui/UiLayout.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class UiFonts {
 public:
  static constexpr std::array<float, 4> kBaseSizes{16, 24, 32, 48};

  // Rebuilds the font atlas of the current ImGui context for a canvas scale and a
  // pixel density (drawable pixels per window point), rounded to quarter steps;
  // nothing happens if that size is built already. Call outside an ImGui frame.
  // False if the font files are missing (ImGui's own font is used then, said once).
  bool build(const std::string& asset_dir, float canvas_scale, float density = 1);
  bool built() const { return built_scale_ > 0; }
  float built_scale() const { return built_scale_; }  // canvas scale x density
  unsigned generation() const { return generation_; }  // counts rebuilds (the GL font texture must follow)
  // The font to draw `pixels`-high text with.
  ImFont* pick(float pixels, bool bold) const;

 private:
  float built_scale_ = 0;
  float density_ = 1;
  unsigned generation_ = 0;
  std::array<ImFont*, 4> regular_{};
  std::array<ImFont*, 4> bold_{};
};

struct UiDrawKit {
  UiFonts fonts;
  std::function<unsigned(const std::string&)> texture;  // GL name or 0
};

ImU32 to_imgui_color(const Color& c, float alpha_scale = 1);
inline ImVec2 top_left(const ScreenRect& r) { return {r.x, r.y}; }
// The size ImGui draws at this frame; the window's size before ImGui has one.
ImVec2 display_size(int window_w, int window_h);
inline ImVec2 bottom_right(const ScreenRect& r) { return {r.x + r.w, r.y + r.h}; }

// Text in a box: wrapped at the box's width, each line aligned, the block centred
// vertically. Returns the block's height.
float draw_text_box(ImDrawList* dl, ImFont* font, float pixels, const ScreenRect& box, TextAlign align, ImU32 color,
                    std::string_view text);
// The height draw_text_box would give text wrapped at `width`.
float text_box_height(ImFont* font, float pixels, float width, std::string_view text);
// Upright texture in a rect.
void draw_texture(ImDrawList* dl, unsigned texture, const ScreenRect& r, ImU32 tint);
// Texture turned about its centre by `radians` (clockwise on screen).
void draw_texture_rotated(ImDrawList* dl, unsigned texture, float cx, float cy, float half_w, float half_h,
                          float radians, ImU32 tint);

}  // namespace engine
