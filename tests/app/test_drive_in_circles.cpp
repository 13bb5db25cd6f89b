// Driving in a tight circle swings the chase camera through every heading
// around the truck, so sooner or later some face of it is seen edge-on. Such a
// frame once kept a software-rasteriser thread busy for seconds to minutes and
// the picture froze. The real game binary drives 30 s of game time in a real
// window; every frame must reach the window, none long after the one before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct ProcessResult {
  int status = -1;
  std::string out;
};

ProcessResult run_process(const std::string& cmd) {
  ProcessResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST(DriveInCircles, FramesKeepComingForThirtySeconds) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  std::string scenario = std::string(SITEDRIVE_SOURCE_DIR) + "/tests/app/fixtures/scenarios/drive_in_circles.json";
  // The outer limit only turns a frozen game into a failure instead of a hung suite.
  std::string cmd = std::string("SDL_AUDIODRIVER=dummy timeout 300 '") + SITEDRIVE_BINARY +
                    "' --window 640x360 --scenario '" + scenario + "' 2>&1";
  ProcessResult r = run_process(cmd);
  ASSERT_EQ(r.status, 0) << "the game froze or failed (status 124 is the outer limit):\n" << r.out;

  long frames = 0;
  double longest = -1;
  auto at = r.out.find("presented ");
  ASSERT_NE(at, std::string::npos) << r.out;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "presented %ld frames; longest interval between two %lf s", &frames, &longest), 2)
      << r.out;
  EXPECT_GE(frames, 30 * 60) << "every frame of the drive reaches the window";
  // A frame here takes tens of milliseconds; the freeze held one for 4 s to minutes.
  EXPECT_LT(longest, 3.0) << "the picture stopped for " << longest << " s";
}

}  // namespace
