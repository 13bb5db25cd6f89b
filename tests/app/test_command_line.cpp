// The game's command line, run as a player or a script would: each option line
// and the exit status it gives (0 done, 1 failed, 2 refused), and what it says.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The status stays -1 when the shell cannot be started, so it can't be mistaken for one of the
// game's own 0, 1 or 2.
struct GameRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// The arguments go into a shell line as they stand, so callers must put single quotes around paths
// themselves. popen reads only stdout; the redirection at the end brings stderr into the same
// pipe.
GameRun run_game(const std::string& args) {
  std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + SITEDRIVE_BINARY + "' " + args + " 2>&1";
  GameRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  // The loop above reads to end of file first: a child still writing to a full pipe would block,
  // and pclose waits for it to end.
  int raw = pclose(p);
  // pclose gives a wait status, not an exit code; on Linux an exit with 2 arrives as 512, and
  // WEXITSTATUS turns it back into 2.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

TEST(CommandLine, EachOptionLineGivesItsExitStatusAndSaysWhy) {
  struct Case {
    const char* args;
    int status;
    // Matched as a substring, so a row can quote just the telling part of a message.
    const char* says;
  } cases[] = {
      {"--help", 0, "usage: sitedrive"},
      {"--version", 0, "sitedrive "},
      {"--headless --prefs :memory: --frames 3", 0, "ran 3 frames headless"},
      {"--headless --prefs :memory: --level 19 --frames 2", 0, "level index 19"},
      {"--bogus", 2, "unknown option \"--bogus\""},
      {"--level 20", 2, "--level needs a level index from 0 to 19, got \"20\""},
      {"--level -1", 2, "--level needs a level index"},
      {"--level two", 2, "--level needs a level index"},
      {"--level", 2, "--level needs a value"},
      {"--frames 0", 2, "--frames needs a positive number"},
      {"--window 1280", 2, "--window needs WIDTHxHEIGHT"},
      {"--window 100x100", 2, "--window needs WIDTHxHEIGHT from 320x200 to 16384x16384, got \"100x100\""},
      {"--window 99999x99999", 2, "from 320x200 to 16384x16384"},
      {"--report out.json", 2, "--report needs --scenario"},
      {"--headless --prefs :memory: --scenario /nonexistent/scenario.json", 2, "/nonexistent/scenario.json"},
  };
  for (const Case& c : cases) {
    // Names the option line in a failure; the EXPECT checks let the remaining rows run.
    SCOPED_TRACE(c.args);
    GameRun r = run_game(c.args);
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenFailsTheRun) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
  // The process id makes it unlikely that this folder exists.
  const std::string missing_dir = "/nonexistent-" + std::to_string(::getpid()) + "/shot.png";
  GameRun r = run_game("--prefs :memory: --level 0 --frames 2 --screenshot '" + missing_dir + "'");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("could not write the screenshot to " + missing_dir), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("saved"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(missing_dir));

  // A folder that exists: written, status 0.
  const auto dir = std::filesystem::temp_directory_path() / ("sitedrive-cli-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string ok = (dir / "shot.png").string();
  r = run_game("--prefs :memory: --level 0 --frames 2 --screenshot '" + ok + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(ok));
  std::filesystem::remove_all(dir);
}

// Each run is a new process, so the mode can only carry over through the shared prefs.db: 0
// becomes 1 after Tilt, the second run starts at 1 and calls Steering, and the third starts at 2.
TEST(CommandLine, TheVehiclePackageKeepsItsInputModeAcrossRunsOnOneStore) {
  const auto dir = std::filesystem::temp_directory_path() / ("sitedrive-mode-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string store = (dir / "prefs.db").string();
  // Wraps the steps in a Gameplay scenario file and returns the arguments to play it on the shared
  // store.
  auto scenario = [&](const std::string& name, const std::string& steps) {
    const std::string path = (dir / name).string();
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(("{\"scene\": \"Gameplay\", \"steps\": [" + steps + "]}").c_str(), f);
    // Closing flushes the text to disk before the game opens the file.
    std::fclose(f);
    return "--headless --prefs '" + store + "' --scenario '" + path + "'";
  };
  // First run: a fresh store drives with the buttons; the player picks tilt.
  GameRun r = run_game(scenario("first.json", R"({"frames": 2}, {"expect": {"input_mode": 0}}, {"call": "GamePlay.Tilt"},
                                                  {"expect": {"input_mode": 1, "prefs": {"MobileControl": 2}}})"));
  EXPECT_EQ(r.status, 0) << r.output;
  // The next launch drives with tilt from its first frame; the game's own setting is as stored.
  r = run_game(scenario("second.json", R"({"expect": {"input_mode": 1, "prefs": {"MobileControl": 2}}}, {"frames": 2},
                                           {"expect": {"input_mode": 1}}, {"call": "GamePlay.Steering"})"));
  EXPECT_EQ(r.status, 0) << r.output;
  r = run_game(scenario("third.json", R"({"expect": {"input_mode": 2}})"));
  EXPECT_EQ(r.status, 0) << r.output;
  // The store has to outlast all three runs, so the folder goes only now.
  std::filesystem::remove_all(dir);
}

}  // namespace
