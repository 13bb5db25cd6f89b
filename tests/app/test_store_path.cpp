// The game binary and a store path the player names: a file that is not a
// settings store is refused with status 2 and left byte for byte as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are, which the byte for byte comparison needs. A file
// that cannot be opened reads as empty.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int run_game(const fs::path& prefs, const fs::path& log) {
  std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + SITEDRIVE_BINARY + "' --headless --frames 1 --prefs '" +
                    prefs.string() + "' > '" + log.string() + "' 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StorePath, AFileThatIsNotAStoreIsRefusedUntouchedAndAFreshPathBecomesOne) {
  fs::path dir = fs::temp_directory_path() / ("sitedrive-store-path-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path notes = dir / "notes.txt";
  const std::string text = "shopping: gravel, sand\n";
  // The unnamed stream closes at the end of this statement, so the text is on disk before the game
  // starts.
  std::ofstream(notes, std::ios::binary) << text;

  EXPECT_EQ(run_game(notes, dir / "log1"), 2);
  EXPECT_EQ(read_all(notes), text);
  EXPECT_NE(read_all(dir / "log1").find("left as it is"), std::string::npos) << read_all(dir / "log1");
  // Refusing the file must not leave a renamed copy either: no name in the folder may contain
  // "damaged".
  for (auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();

  EXPECT_EQ(run_game(dir / "fresh.db", dir / "log2"), 0) << read_all(dir / "log2");
  // rfind with position 0 matches at the start alone, so the file must begin with SQLite's header.
  EXPECT_EQ(read_all(dir / "fresh.db").rfind("SQLite format 3", 0), 0u);
  // The second run opens the store the first one made, so a store must be accepted again.
  EXPECT_EQ(run_game(dir / "fresh.db", dir / "log3"), 0) << read_all(dir / "log3");
  fs::remove_all(dir);
}

}  // namespace
