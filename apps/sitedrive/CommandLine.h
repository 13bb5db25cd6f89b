// The game's command line. Unknown or malformed options are refused with the
// usage text and exit status 2.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace sitedrive {

struct Options {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool fullscreen = false;
  std::string scenario;
  std::string report;
  std::string prefs;       // empty: the default location
  std::string scenes_dir;  // empty: the game's scenes/
  std::string screenshot;
  std::optional<int> level;
  std::optional<int> frames;
  int window_width = 1280;
  int window_height = 720;
};

struct ParseResult {
  Options options;
  std::string error;  // non-empty: print it with the usage and exit 2
};

ParseResult parse_command_line(const std::vector<std::string>& args);
std::string usage_text();

}  // namespace sitedrive
