/*
 * Works out total memory in whole megabytes, rounded down. An override wins; otherwise sysconf is
 * asked, and /proc/meminfo is parsed only when that gives no usable figure. The parser takes text,
 * not a path, so it needs no real file.
 */
#include "platform/Device.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>

namespace platform {

int Device::memory_mb() const { return override_mb_ > 0 ? override_mb_ : system_memory_mb(); }

int Device::system_memory_mb() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && page_size > 0) {
    // Widened before multiplying, as the byte count can exceed a 32-bit long: 4194304 pages of
    // 4096 bytes give 16384 MB.
    const long long mb = static_cast<long long>(pages) * page_size / (1024 * 1024);
    return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
  }
  std::ifstream in("/proc/meminfo");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return meminfo_total_mb(text);
}

int Device::meminfo_total_mb(std::string_view meminfo) {
  // A line reads "MemTotal:       16314532 kB".
  constexpr std::string_view label = "MemTotal:";
  size_t at = 0;
  while (at < meminfo.size()) {
    size_t end = meminfo.find('\n', at);
    if (end == std::string_view::npos) end = meminfo.size();
    std::string_view line = meminfo.substr(at, end - at);
    // Advanced before the label test, so continue cannot revisit the line.
    at = end + 1;
    if (!line.starts_with(label)) continue;
    line.remove_prefix(label.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    long long value = 0;
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    // The first MemTotal line decides: if its number is missing, too large or not positive, no
    // later line is tried.
    if (ec != std::errc() || value <= 0) return 0;
    std::string_view unit = line.substr(static_cast<size_t>(ptr - line.data()));
    while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) unit.remove_prefix(1);
    while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\r')) unit.remove_suffix(1);
    long long mb = 0;
    if (unit == "kB") {
      // 16314532 kB gives 15932 MB.
      mb = value / 1024;
    } else if (unit == "MB") {
      mb = value;
    } else if (unit == "GB") {
      mb = value * 1024;
    } else if (unit.empty()) {
      mb = value / (1024 * 1024);  // bytes
    } else {
      return 0;
    }
    return mb > INT_MAX ? INT_MAX : static_cast<int>(mb);
  }
  return 0;
}

}  // namespace platform
