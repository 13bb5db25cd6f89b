// The real game binary renders a level in a real window: the picture shows the
// world (many colours, sky at the top) and the level screen's controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/render/gl/ImageIo.h"

namespace {

struct Shot {
  engine::PixelImage img;
  unsigned rgb(int x, int y) const {
    const uint8_t* p = img.pixel(x, y);
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

class GameScreenshot : public ::testing::TestWithParam<int> {};

TEST_P(GameScreenshot, LevelShowsWorldSkyAndControls) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  int level = GetParam();
  auto dir = std::filesystem::temp_directory_path() / ("sitedrive-shot-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string out = (dir / ("level" + std::to_string(level) + ".png")).string();
  std::string prefs = (dir / "prefs.db").string();
  std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + SITEDRIVE_BINARY + "' --level " + std::to_string(level) +
                    " --prefs '" + prefs + "' --frames 30 --screenshot '" + out + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  Shot s;
  std::string err;
  ASSERT_TRUE(engine::load_image(out, &s.img, &err)) << err;
  ASSERT_EQ(s.img.width, 1280);
  ASSERT_EQ(s.img.height, 720);
  std::set<unsigned> colours;
  for (int y = 0; y < s.img.height; y += 4)
    for (int x = 0; x < s.img.width; x += 4) colours.insert(s.rgb(x, y) & 0xf8f8f8);
  EXPECT_GT(colours.size(), 200u) << "the picture is nearly blank";
  // The level number and buttons along the top of the level screen are drawn:
  // the strip has more than a couple of colours.
  std::set<unsigned> top;
  for (int y = 0; y < 90; y += 2)
    for (int x = 0; x < s.img.width; x += 2) top.insert(s.rgb(x, y) & 0xf0f0f0);
  EXPECT_GT(top.size(), 8u) << "the UI region is empty";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

// Truck, loader and trailer levels.
INSTANTIATE_TEST_SUITE_P(Vehicles, GameScreenshot, ::testing::Values(0, 1, 8));

// Pixels that differ between two frames of the same size.
std::vector<bool> changed(const Shot& a, const Shot& b) {
  std::vector<bool> out(static_cast<size_t>(a.img.width) * a.img.height);
  for (int y = 0; y < a.img.height; ++y)
    for (int x = 0; x < a.img.width; ++x) {
      const uint8_t* p = a.img.pixel(x, y);
      const uint8_t* q = b.img.pixel(x, y);
      int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      out[static_cast<size_t>(y) * a.img.width + x] = d > 24;
    }
  return out;
}

// Level 14's belts in a real window. The game plays the same frames twice, the
// second time with the level screen's belt control pressed first; within each
// run two screenshots are taken some frames apart. What changed between them in
// the run with the belts on, and not in the other, is the scrolling belts.
class GameScreenshotBelt : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    dir = std::filesystem::temp_directory_path() / ("sitedrive-belt-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }

  // Plays level 14 with the truck beside the belts (the chase camera looks along
  // them) and returns which pixels changed between the two screenshots.
  std::vector<bool> run(bool belts_on, Shot* last) {
    const std::string tag = belts_on ? "on" : "off";
    const std::string first = path(tag + "0.png"), second = path(tag + "1.png"), file = path(tag + ".json");
    {
      std::ofstream scenario(file);
      scenario << R"({"scene": "Gameplay", "level": 14, "prefs": {"Once": 1}, "steps": [)"
               << R"({"pose": "GamePlay.Player", "position": [108, 0.05, 28], "euler": [0, 0, 0]}, {"frames": 20},)"
               << (belts_on ? R"({"click": "/Levels/Level14/BeltSwitch"},)" : "") << R"({"frames": 1},)"
               << R"({"screenshot": ")" << first << R"("}, {"frames": 10}, {"screenshot": ")" << second << R"("}]})";
    }
    std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + SITEDRIVE_BINARY + "' --scenario '" + file + "' --prefs '" +
                      path(tag + ".db") + "' --window 640x360 > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Shot a;
    std::string err;
    EXPECT_TRUE(engine::load_image(first, &a.img, &err)) << err;
    EXPECT_TRUE(engine::load_image(second, &last->img, &err)) << err;
    if (a.img.rgba.empty() || last->img.rgba.empty()) return {};
    return changed(a, *last);
  }

  std::filesystem::path dir;
};

TEST_F(GameScreenshotBelt, ScreenshotsFramesApartDifferWhereTheBeltsScroll) {
  Shot on_shot, off_shot;
  std::vector<bool> on = run(true, &on_shot);
  std::vector<bool> off = run(false, &off_shot);
  ASSERT_FALSE(on.empty() || off.empty());
  ASSERT_EQ(on.size(), off.size());
  const int w = on_shot.img.width, h = on_shot.img.height;
  int belts = 0, only_off = 0, min_x = w, max_x = 0, min_y = h, max_y = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      size_t i = static_cast<size_t>(y) * w + x;
      if (off[i] && !on[i]) ++only_off;
      if (!on[i] || off[i]) continue;
      ++belts;
      min_x = std::min(min_x, x), max_x = std::max(max_x, x);
      min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    }
  bool compact = belts > 0 && (max_x - min_x + 1) * (max_y - min_y + 1) < w * h / 8;
  if (belts <= 150 || !compact) {
    // What changed only with the belts on, in white, for a look.
    engine::PixelImage diff = on_shot.img;
    for (size_t i = 0; i < on.size(); ++i)
      for (int c = 0; c < 3; ++c) diff.rgba[i * 4 + c] = on[i] && !off[i] ? 255 : diff.rgba[i * 4 + c] / 4;
    std::string err;
    engine::write_png(path("belt_changes.png"), diff, 4, &err);
  }
  EXPECT_GT(belts, 150) << "the belts do not scroll";
  EXPECT_TRUE(compact) << "changes spread over " << (max_x - min_x + 1) << "x" << (max_y - min_y + 1)
                       << " pixels, not just the belts";
  EXPECT_LT(only_off, 20) << "the two runs did not play the same frames";
}

}  // namespace
