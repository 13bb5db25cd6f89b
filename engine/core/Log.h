// Engine log: one line per message on stderr. Debug lines are off unless
// SITEDRIVE_DEBUG is set in the environment; `log_once` keeps repeated faults
// (an operation on an empty handle every frame) down to one line.
#pragma once
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

void log(LogLevel level, std::string_view message);
void log_once(LogLevel level, std::string_view key, std::string_view message);
bool debug_logging_enabled();
void set_log_quiet(bool quiet);  // tests silence info lines

inline void log_debug(std::string_view m) { log(LogLevel::Debug, m); }
inline void log_info(std::string_view m) { log(LogLevel::Info, m); }
inline void log_warn(std::string_view m) { log(LogLevel::Warn, m); }
inline void log_error(std::string_view m) { log(LogLevel::Error, m); }

}  // namespace engine
