/*
 * Filters messages by level and writes the rest to stderr, one at a time under a mutex.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

namespace engine {
namespace {
bool g_quiet = false;
std::mutex g_mutex;
std::set<std::string, std::less<>> g_seen;
}  // namespace

bool debug_logging_enabled() {
  // Read once, on the first call; later changes to the environment have no effect.
  static const bool on = std::getenv("SITEDRIVE_DEBUG") != nullptr;
  return on;
}

void set_log_quiet(bool quiet) { g_quiet = quiet; }

void log(LogLevel level, std::string_view message) {
  if (level == LogLevel::Debug && !debug_logging_enabled()) return;
  if (level == LogLevel::Info && g_quiet) return;
  static const char* names[] = {"debug", "info", "warning", "error"};
  std::lock_guard lock(g_mutex);
  std::fprintf(stderr, "sitedrive: %s: %.*s\n", names[static_cast<int>(level)],
               static_cast<int>(message.size()), message.data());
}

void log_once(LogLevel level, std::string_view key, std::string_view message) {
  {
    // This scope must end before log() locks the same non-recursive mutex.
    std::lock_guard lock(g_mutex);
    // The key alone decides, even if the message differs.
    if (!g_seen.emplace(key).second) return;
  }
  log(level, message);
}

}  // namespace engine
