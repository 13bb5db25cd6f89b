// Whatever bytes lie at the store's path: opening, reading and saving must not
// crash, and a file given by the player that is not a store stays untouched.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Log.h"
#include "platform/Prefs.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::set_log_quiet(true), true);
  (void)quiet;
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("sitedrive-fuzz-store-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (auto claim : {platform::Prefs::Claim::GivenPath, platform::Prefs::Claim::GamePath}) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.db";
    std::ofstream(file, std::ios::binary) << bytes;
    {
      platform::Prefs p(file.string(), claim);
      for (const auto& entry : p.entries()) (void)p.get_int(entry.key);
      p.set_int("coins", 7);
      p.set_float("volume", 0.5f);
      if (p.get_int("coins") != 7) std::abort();
      if (claim == platform::Prefs::Claim::GivenPath && !p.refusal().empty() && read_all(file) != bytes)
        std::abort();  // a refused file was changed
    }
  }
  return 0;
}
