// The game binary starts on the main menu; --level N starts that level instead.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GameRun {
  int status = -1;
  std::string out;
};

GameRun run_headless(const std::string& args) {
  // The process id keeps test processes running side by side from sharing a settings store.
  fs::path dir = fs::temp_directory_path() / ("sitedrive-start-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + SITEDRIVE_BINARY + "' --headless --frames 200 --prefs '" +
                    (dir / "prefs.db").string() + "' " + args + " 2>&1";
  GameRun r;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  char buf[512];
  while (pipe && fgets(buf, sizeof buf, pipe.get())) r.out += buf;
  // release() takes the pipe away from its owner, so pclose runs once and its result can be read.
  // Left to the owner's destructor, the exit status would be lost.
  int status = pclose(pipe.release());
  // A game killed by a signal has no exit status; -1 cannot be mistaken for one, as those run from
  // 0 to 255.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  fs::remove_all(dir);
  return r;
}

TEST(StartScene, TheGameOpensOnTheMainMenuAndLevelStartsALevel) {
  GameRun menu = run_headless("");
  EXPECT_EQ(menu.status, 0) << menu.out;
  EXPECT_NE(menu.out.find("scene \"MainMenu\""), std::string::npos) << menu.out;
  EXPECT_NE(menu.out.find("1 scene load(s)"), std::string::npos) << menu.out;

  GameRun level = run_headless("--level 4");
  EXPECT_EQ(level.status, 0) << level.out;
  EXPECT_NE(level.out.find("scene \"Gameplay\", level index 4"), std::string::npos) << level.out;
}

}  // namespace
