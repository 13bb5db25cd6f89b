// An installed game (<prefix>/bin/sitedrive) reads its data from
// <prefix>/share/sitedrive, whatever the build tree it came from holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(InstallLayout, TheBinaryReadsTheDataBesideItsPrefix) {
  fs::path prefix = fs::temp_directory_path() / ("sitedrive-prefix-" + std::to_string(::getpid()));
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/sitedrive/scenes");
  fs::copy_file(SITEDRIVE_BINARY, prefix / "bin/sitedrive", fs::copy_options::overwrite_existing);
  // A main menu that cannot load: its message names the file that was read.
  std::ofstream(prefix / "share/sitedrive/scenes/MainMenu.json") << "{ not json";
  std::string cmd = "env -u SITEDRIVE_DATA_DIR '" + (prefix / "bin/sitedrive").string() + "' --headless --frames 1 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  int status = pclose(p);
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find((prefix / "share/sitedrive/scenes/MainMenu.json").string()), std::string::npos) << out;
  fs::remove_all(prefix);
}

}  // namespace
