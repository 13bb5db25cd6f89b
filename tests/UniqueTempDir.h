#pragma once
// A fresh folder under the system's temporary folder, removed with its contents
// when the owner goes.
//
// The process id is not unique everywhere: under node (the browser build's tests)
// every process reports the same one, so test programs that ctest runs side by
// side wrote into one folder and read each other's half-written files. mkdtemp
// picks a name no other process holds, atomically.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace test {

class UniqueTempDir {
 public:
  explicit UniqueTempDir(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("sitedrive-" + tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
  }
  ~UniqueTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  UniqueTempDir(const UniqueTempDir&) = delete;
  UniqueTempDir& operator=(const UniqueTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test
