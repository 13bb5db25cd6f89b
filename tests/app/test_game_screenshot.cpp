// The real game binary renders a level in a real window: the picture shows the
// world (many colours, sky at the top) and the level screen's controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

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

}  // namespace
