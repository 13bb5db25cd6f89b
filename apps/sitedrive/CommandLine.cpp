/*
 * Turns the argument strings into an Options value or a single error message. The parser walks the
 * arguments once from left to right, takes the following argument where an option needs a value,
 * and stops at the first error. A rule that involves two options waits until the walk is over. The
 * usage text and the level check share one upper limit, so the help shows the range that is
 * accepted.
 */
#include "CommandLine.h"

#include <charconv>

#include "game/frontend/LevelSelection.h"

namespace sitedrive {
namespace {

constexpr int kLastLevel = game::LevelSelection::kLevelCount - 1;

// Accepts a string only when all of it is a decimal int: from_chars must succeed and stop exactly
// at the end. "12" gives 12, while "12a", "+5", an empty string or a number too large for int give
// nullopt. "-3" parses, so callers check the range.
std::optional<int> to_int(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string usage_text() {
  return "usage: sitedrive [options]\n"
         "  --help                 show this text\n"
         "  --version              print the version\n"
         "  --level N              start the gameplay scene at level N (0 to " + std::to_string(kLastLevel) + ")\n"
         "  --prefs PATH           saved-state store to use (default $XDG_DATA_HOME/sitedrive/prefs.db)\n"
         "  --headless             run without a window or sound\n"
         "  --scenario FILE        play a scenario file and exit with its status (0 held, 1 failed, 2 malformed)\n"
         "  --report FILE          write the scenario report (JSON) to FILE\n"
         "  --screenshot OUT.png   render --frames frames in a window, save the last one and exit\n"
         "  --frames N             frames to run for --screenshot (default 120) or --headless (default 600)\n"
         "  --window WxH           window size (default 1280x720)\n"
         "  --fullscreen           run full screen\n"
         "  --scenes DIR           read scene files from DIR instead of the game's scenes/\n";
}

ParseResult parse_command_line(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  // Moves the caller's i onto the value, and the loop's own ++i then steps past it. A missing or
  // empty value sets r.error, which ends the loop. The next argument is taken even when it begins
  // with dashes.
  auto value = [&](size_t& i, const std::string& name) -> std::optional<std::string> {
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      r.error = name + " needs a value";
      return std::nullopt;
    }
    return args[++i];
  };
  for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--scenario") { if (auto v = value(i, a)) o.scenario = *v; }
    else if (a == "--report") { if (auto v = value(i, a)) o.report = *v; }
    else if (a == "--prefs") { if (auto v = value(i, a)) o.prefs = *v; }
    else if (a == "--scenes") { if (auto v = value(i, a)) o.scenes_dir = *v; }
    else if (a == "--screenshot") { if (auto v = value(i, a)) o.screenshot = *v; }
    else if (a == "--level") {
      if (auto v = value(i, a)) {
        auto n = to_int(*v);
        if (!n || *n < 0 || *n > kLastLevel)
          r.error = "--level needs a level index from 0 to " + std::to_string(kLastLevel) + ", got \"" + *v + "\"";
        else o.level = *n;
      }
    } else if (a == "--frames") {
      if (auto v = value(i, a)) {
        auto n = to_int(*v);
        if (!n || *n <= 0) r.error = "--frames needs a positive number, got \"" + *v + "\"";
        else o.frames = *n;
      }
    } else if (a == "--window") {
      if (auto v = value(i, a)) {
        // Splits at the first x, so "800x600" gives 800 and 600. "800x600x2" leaves "600x2" for
        // the height, which to_int refuses.
        size_t x = v->find('x');
        auto w = x == std::string::npos ? std::nullopt : to_int(v->substr(0, x));
        auto h = x == std::string::npos ? std::nullopt : to_int(v->substr(x + 1));
        if (!w || !h || *w < 320 || *h < 200 || *w > 16384 || *h > 16384)
          r.error = "--window needs WIDTHxHEIGHT from 320x200 to 16384x16384, got \"" + *v + "\"";
        else {
          o.window_width = *w;
          o.window_height = *h;
        }
      }
    } else {
      r.error = "unknown option \"" + a + "\"";
    }
  }
  // Checked after the loop so that the two options may come in either order.
  if (r.error.empty() && !o.report.empty() && o.scenario.empty()) r.error = "--report needs --scenario";
  return r;
}

}  // namespace sitedrive
