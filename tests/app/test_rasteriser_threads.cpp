// The cap on a software rasteriser's threads: set only where there are more
// cores than it, and never over a value the player chose.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/render/gl/RasteriserThreads.h"

namespace {

using engine::cap_rasteriser_threads;
using engine::kMaxRasteriserThreads;

// Puts LP_NUM_THREADS back as the test found it.
class RasteriserThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("LP_NUM_THREADS")) saved_ = v;
    unsetenv("LP_NUM_THREADS");
  }
  void TearDown() override {
    if (saved_) setenv("LP_NUM_THREADS", saved_->c_str(), 1);
    else unsetenv("LP_NUM_THREADS");
  }
  static std::string in_force() {
    const char* v = std::getenv("LP_NUM_THREADS");
    return v ? v : "";
  }
  std::optional<std::string> saved_;
};

TEST_F(RasteriserThreadsTest, CapsOnlyMachinesWithMoreCoresThanTheCap) {
  const std::string cap = std::to_string(kMaxRasteriserThreads);
  struct Case {
    unsigned cores;
    std::string expected;
  } cases[] = {{0, ""}, {4, ""}, {kMaxRasteriserThreads, ""}, {kMaxRasteriserThreads + 1, cap}, {64, cap}};
  for (const Case& c : cases) {
    unsetenv("LP_NUM_THREADS");
    EXPECT_EQ(cap_rasteriser_threads(c.cores), c.expected) << c.cores << " cores";
    EXPECT_EQ(in_force(), c.expected) << c.cores << " cores";
  }
}

TEST_F(RasteriserThreadsTest, KeepsWhatThePlayerSet) {
  for (const char* chosen : {"1", "32"}) {
    setenv("LP_NUM_THREADS", chosen, 1);
    EXPECT_EQ(cap_rasteriser_threads(64), chosen);
    EXPECT_EQ(in_force(), chosen);
  }
}

}  // namespace
