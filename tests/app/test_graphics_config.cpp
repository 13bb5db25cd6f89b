// The graphics settings file: what it says is applied, what it gets wrong is
// said and ignored key by key, and no file means the defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/GraphicsConfig.h"
#include "engine/render/gl/GlRenderer.h"

namespace {

namespace fs = std::filesystem;

// One settings text and what reading it must give. A row that leaves a key out expects that key's
// default: High, 1.0 or true.
struct Case {
  const char* text;
  engine::ShadowQuality shadows;
  float scale;
  bool low_end_auto;
  const char* warning_part;  // empty: no warning
};

class GraphicsConfigFile : public ::testing::TestWithParam<Case> {};

TEST_P(GraphicsConfigFile, ReadsWhatItCanAndSaysWhatItCannot) {
  const Case& c = GetParam();
  fs::path file = fs::temp_directory_path() / ("sitedrive-graphics-" + std::to_string(::getpid()) + ".json");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read back.
  std::ofstream(file) << c.text;
  std::string warning;
  engine::GraphicsConfig g = engine::read_graphics_config(file.string(), &warning);
  fs::remove(file);
  EXPECT_EQ(g.shadows, c.shadows);
  EXPECT_FLOAT_EQ(g.resolution_scale, c.scale);
  EXPECT_EQ(g.low_end_auto, c.low_end_auto);
  // The pointer is dereferenced, so a row may not leave warning_part null. A given part only has
  // to occur somewhere in the warning, which leaves the rest of the wording free.
  if (*c.warning_part) EXPECT_NE(warning.find(c.warning_part), std::string::npos) << warning;
  else EXPECT_EQ(warning, "");
}

using engine::ShadowQuality;
// A bad value costs only its own key: "ultra" falls back to High while the 0.75 beside it still
// counts. A scale of 0.2 comes out as 1.0, so it is refused rather than raised to the nearest
// allowed value.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphicsConfigFile,
    ::testing::Values(
        Case{R"({"shadows": "low", "resolution_scale": 0.75, "low_end_auto": false})", ShadowQuality::Low, 0.75f, false, ""},
        Case{R"({"shadows": "off"})", ShadowQuality::Off, 1.0f, true, ""},
        Case{R"({})", ShadowQuality::High, 1.0f, true, ""},
        Case{R"({"shadows": "ultra", "resolution_scale": 0.75})", ShadowQuality::High, 0.75f, true, "/shadows"},
        Case{R"({"resolution_scale": 0.2, "shadows": "low"})", ShadowQuality::Low, 1.0f, true, "/resolution_scale"},
        Case{R"({"resolution_scale": "half"})", ShadowQuality::High, 1.0f, true, "/resolution_scale"},
        Case{R"({"low_end_auto": 1})", ShadowQuality::High, 1.0f, true, "/low_end_auto"},
        Case{R"(shadows = off)", ShadowQuality::High, 1.0f, true, "not a JSON object"}));

TEST(GraphicsConfig, NoFileMeansTheDefaultsWithoutComplaint) {
  std::string warning;
  engine::GraphicsConfig g = engine::read_graphics_config("/nonexistent/sitedrive/graphics.json", &warning);
  EXPECT_EQ(g.shadows, engine::ShadowQuality::High);
  EXPECT_FLOAT_EQ(g.resolution_scale, 1.0f);
  EXPECT_EQ(warning, "");
}

// One RenderSettings goes through Low, High and Off in turn, so the later steps also show that
// apply_graphics overwrites what the step before left there.
TEST(GraphicsConfig, ShadowQualitiesSetTheRenderersMapAndFilter) {
  engine::RenderSettings r;
  engine::GraphicsConfig g;
  g.shadows = engine::ShadowQuality::Low;
  engine::apply_graphics(g, r);
  EXPECT_TRUE(r.shadows);
  EXPECT_EQ(r.shadow_map_size, 1024);
  EXPECT_FALSE(r.shadow_wide_filter);
  g.shadows = engine::ShadowQuality::High;
  engine::apply_graphics(g, r);
  EXPECT_EQ(r.shadow_map_size, 2048);
  EXPECT_TRUE(r.shadow_wide_filter);
  g.shadows = engine::ShadowQuality::Off;
  engine::apply_graphics(g, r);
  EXPECT_FALSE(r.shadows);
}

}  // namespace
