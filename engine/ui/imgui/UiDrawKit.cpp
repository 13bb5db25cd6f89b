/*
 * Builds the ImGui fonts for a window's scale and draws text and textures through draw lists.
 * UiFonts::build fills four sizes in two weights, and pick then chooses among them by the height
 * wanted in real pixels. Measuring and drawing text both go through break_lines, so a height asked
 * for in advance agrees with what is drawn.
 */
#include "engine/ui/imgui/UiDrawKit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The asset folder wins over the system's font folder; an empty result means neither has the file.
std::string find_font(const std::string& asset_dir, const char* file) {
  namespace fs = std::filesystem;
  // With an error code, a folder that is missing or unreadable counts as "no file" instead of
  // throwing.
  std::error_code ec;
  for (fs::path dir : {fs::path(asset_dir) / "fonts", fs::path("/usr/share/fonts/truetype/dejavu")}) {
    fs::path p = dir / file;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

}  // namespace

bool UiFonts::build(const std::string& asset_dir, float canvas_scale, float density) {
  density = std::clamp(density, 1.0f, 4.0f);
  // Quarter steps keep small window changes from rebuilding the atlas: 1.3 x 2 = 2.6 becomes 2.5.
  float scale = std::clamp(std::round(canvas_scale * density * 4) / 4, 0.5f, 6.0f);
  // The density is compared as well, because pick() uses it: 2 x 1 and 1 x 2 give the same scale
  // but need different fonts for the same text.
  if (scale == built_scale_ && density == density_) return true;
  density_ = density;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // This destroys the old fonts, so an ImFont pointer kept from an earlier pick() must not be used
  // afterwards. All slots of both arrays are filled again below.
  atlas->Clear();
  std::string regular = find_font(asset_dir, "DejaVuSans.ttf");
  std::string bold = find_font(asset_dir, "DejaVuSans-Bold.ttf");
  if (bold.empty()) bold = regular;
  bool ok = !regular.empty();
  if (!ok) log_once(LogLevel::Warn, "ui-font", "DejaVu Sans not found (fonts-dejavu-core); using ImGui's small font");
  for (size_t i = 0; i < kBaseSizes.size(); ++i) {
    float px = std::round(kBaseSizes[i] * scale);
    ImFontConfig cfg;
    cfg.OversampleH = px >= 32 ? 1 : 2;  // big glyphs need no sub-pixel help, and the atlas stays small
    cfg.OversampleV = 1;
    if (ok) {
      regular_[i] = atlas->AddFontFromFileTTF(regular.c_str(), px, &cfg);
      bold_[i] = atlas->AddFontFromFileTTF(bold.c_str(), px, &cfg);
    } else {
      cfg.SizePixels = px;
      regular_[i] = bold_[i] = atlas->AddFontDefault(&cfg);
    }
  }
  ImGui::GetIO().FontDefault = regular_[1];
  built_scale_ = scale;
  ++generation_;
  return ok;
}

ImFont* UiFonts::pick(float pixels, bool bold) const {
  // Sizes ascend, so the first one large enough is the nearest. At density 2 and scale 2.5 the
  // fonts are 40, 60, 80 and 120 pixels, and text 20 high needs 40 and takes the first. The half
  // pixel allows for the rounding in build(). Larger text is scaled up from the last font; before
  // any build ImGui's current font serves.
  const auto& set = bold ? bold_ : regular_;
  for (ImFont* f : set)
    if (f && f->FontSize >= pixels * density_ - 0.5f) return f;
  return set.back() ? set.back() : ImGui::GetFont();
}

ImVec2 display_size(int window_w, int window_h) {
  ImVec2 d = ImGui::GetIO().DisplaySize;
  if (d.x > 0 && d.y > 0) return d;
  return ImVec2(static_cast<float>(window_w), static_cast<float>(window_h));
}

ImU32 to_imgui_color(const Color& c, float alpha_scale) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f),
                                               std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a * alpha_scale, 0.0f, 1.0f)));
}

namespace {
using Lines = std::vector<std::pair<const char*, const char*>>;

// Hard breaks first, then word wrap at `width` (0: no wrapping).
Lines break_lines(ImFont* font, float px, float width, std::string_view text) {
  // The lines returned are pointers into text, so its characters must outlive them.
  const char* begin = text.data();
  const char* end = begin + text.size();
  float glyph_scale = px / font->FontSize;
  Lines lines;
  // Running while s equals end gives a final newline its own empty line: "a" and a newline make
  // two lines.
  for (const char* s = begin; s <= end;) {
    const char* nl = std::find(s, end, '\n');
    const char* p = s;
    while (true) {
      const char* wrap = width > 0 ? font->CalcWordWrapPositionA(glyph_scale, p, nl, width) : nl;
      if (wrap <= p) wrap = std::min(nl, p + 1);  // a word wider than the box: one character at least
      if (wrap >= nl) {
        lines.emplace_back(p, nl);
        break;
      }
      lines.emplace_back(p, wrap);
      // Blanks at a wrap are dropped so the next line starts flush; those after a hard break stay.
      p = wrap;
      while (p < nl && (*p == ' ' || *p == '\t')) ++p;
    }
    if (nl == end) break;
    s = nl + 1;
  }
  return lines;
}
}  // namespace

float text_box_height(ImFont* font, float px, float width, std::string_view text) {
  if (!font || text.empty() || px <= 0) return 0;
  return px * static_cast<float>(break_lines(font, px, width, text).size());
}

float draw_text_box(ImDrawList* dl, ImFont* font, float px, const ScreenRect& box, TextAlign align, ImU32 color,
                    std::string_view text) {
  if (!font || text.empty() || px <= 0) return 0;
  Lines lines = break_lines(font, px, box.w, text);
  float line_h = px;
  float total = line_h * static_cast<float>(lines.size());
  // Two lines of 20 in a box 100 high start 30 below its top. Text taller than the box sticks out
  // equally above and below.
  float y = box.y + (box.h - total) * 0.5f;
  // Trailing blanks would shift centred and right-aligned lines to the left, and a carriage return
  // is left over from Windows line ends.
  for (auto [b, e] : lines) {
    while (e > b && (e[-1] == ' ' || e[-1] == '\r')) --e;
    float w = font->CalcTextSizeA(px, FLT_MAX, 0, b, e).x;
    float x = align == TextAlign::Left ? box.x : align == TextAlign::Right ? box.x + box.w - w : box.x + (box.w - w) * 0.5f;
    // Only the drawn position is rounded to whole pixels, for sharp glyphs; y keeps its fraction
    // so errors do not add up.
    dl->AddText(font, px, ImVec2(std::round(x), std::round(y)), color, b, e);
    y += line_h;
  }
  return total;
}

void draw_texture(ImDrawList* dl, unsigned texture, const ScreenRect& r, ImU32 tint) {
  dl->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), top_left(r), bottom_right(r),
               ImVec2(0, 1), ImVec2(1, 0), tint);
}

void draw_texture_rotated(ImDrawList* dl, unsigned texture, float cx, float cy, float hw, float hh, float radians,
                          ImU32 tint) {
  float c = std::cos(radians), s = std::sin(radians);
  // With y pointing down this turns clockwise: at a quarter turn the point (hw, 0) lands at (0,
  // hw), below the centre.
  auto at = [&](float x, float y) { return ImVec2(cx + x * c - y * s, cy + x * s + y * c); };
  dl->AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), at(-hw, -hh), at(hw, -hh), at(hw, hh),
                   at(-hw, hh), ImVec2(0, 1), ImVec2(1, 1), ImVec2(1, 0), ImVec2(0, 0), tint);
}

}  // namespace engine
