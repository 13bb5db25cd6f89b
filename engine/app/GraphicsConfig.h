// GraphicsConfig: the player's graphics choices, kept in a small JSON file
// beside the other per-user settings:
//
//   {"shadows": "high", "resolution_scale": 1.0, "low_end_auto": true}
//
// shadows: "high" (2048 texel map, 3x3 filter), "low" (1024, one tap) or "off";
// resolution_scale: the 3D picture's size as a share of the window, 0.5 to 1
// (the UI stays sharp); low_end_auto: drop to the low-end preset on its own
// when frames stay slow while driving. A missing file means the defaults; a
// file that does not parse, or a bad value, is reported and its key ignored.
#pragma once
#include <string>

namespace engine {

struct RenderSettings;

enum class ShadowQuality { Off, Low, High };

struct GraphicsConfig {
  ShadowQuality shadows = ShadowQuality::High;
  float resolution_scale = 1.0f;
  bool low_end_auto = true;
};

// The low-end preset: low shadows, three quarters of the resolution.
GraphicsConfig low_end_preset();

// $SITEDRIVE_GRAPHICS if set, else $XDG_CONFIG_HOME (or ~/.config)/sitedrive/graphics.json.
std::string default_graphics_config_path();
// Defaults for what the file does not say; `warning` (may be null) gets what was wrong with it.
GraphicsConfig read_graphics_config(const std::string& path, std::string* warning);

void apply_graphics(const GraphicsConfig& g, RenderSettings& r);
const char* shadow_quality_name(ShadowQuality q);

}  // namespace engine
