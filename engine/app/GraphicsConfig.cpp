/*
 * Finds, reads and applies the player's graphics settings. The path comes from the environment,
 * the file is read key by key over the defaults, and the result is turned into renderer settings.
 * A bad value costs its own key and adds to one joined warning, while the other keys still count.
 */
#include "engine/app/GraphicsConfig.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/render/gl/GlRenderer.h"

namespace engine {

GraphicsConfig low_end_preset() {
  GraphicsConfig g;
  g.shadows = ShadowQuality::Low;
  g.resolution_scale = 0.75f;
  return g;
}

std::string default_graphics_config_path() {
  // A variable that is set but empty counts as unset. With neither XDG_CONFIG_HOME nor HOME the
  // path is empty, which read_graphics_config() takes as no file.
  if (const char* p = std::getenv("SITEDRIVE_GRAPHICS"); p && *p) return p;
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) base = x;
  else if (const char* h = std::getenv("HOME"); h && *h) base = std::string(h) + "/.config";
  else return "";
  return base + "/sitedrive/graphics.json";
}

const char* shadow_quality_name(ShadowQuality q) {
  switch (q) {
    case ShadowQuality::Off: return "off";
    case ShadowQuality::Low: return "low";
    case ShadowQuality::High: return "high";
  }
  return "?";
}

GraphicsConfig read_graphics_config(const std::string& path, std::string* warning) {
  GraphicsConfig g;
  std::ifstream in(path);
  if (path.empty() || !in) return g;  // no file: the defaults
  std::ostringstream problems;
  auto note = [&](const std::string& what) { problems << (problems.tellp() > 0 ? "; " : "") << what; };
  // Parsing without exceptions gives a discarded value for broken text, which is tested next.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    note("not a JSON object");
  } else {
    if (auto it = j.find("shadows"); it != j.end()) {
      std::string v = it->is_string() ? it->get<std::string>() : "";
      if (v == "off") g.shadows = ShadowQuality::Off;
      else if (v == "low") g.shadows = ShadowQuality::Low;
      else if (v == "high") g.shadows = ShadowQuality::High;
      else note("/shadows: expected \"off\", \"low\" or \"high\"");
    }
    if (auto it = j.find("resolution_scale"); it != j.end()) {
      if (it->is_number() && it->get<double>() >= 0.5 && it->get<double>() <= 1.0) g.resolution_scale = it->get<float>();
      else note("/resolution_scale: expected a number from 0.5 to 1");
    }
    if (auto it = j.find("low_end_auto"); it != j.end()) {
      if (it->is_boolean()) g.low_end_auto = it->get<bool>();
      else note("/low_end_auto: expected true or false");
    }
  }
  // The warning string is written only when there was a problem, so a caller's string otherwise
  // keeps its content.
  if (warning && problems.tellp() > 0) *warning = path + ": " + problems.str();
  return g;
}

void apply_graphics(const GraphicsConfig& g, RenderSettings& r) {
  r.shadows = g.shadows != ShadowQuality::Off;
  // Off takes the 1024 size as well; the shadows flag alone tells it from Low.
  r.shadow_map_size = g.shadows == ShadowQuality::High ? 2048 : 1024;
  r.shadow_wide_filter = g.shadows == ShadowQuality::High;
}

}  // namespace engine
