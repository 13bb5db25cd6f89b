// Device: what the game asks about the machine it runs on. Total memory picks
// the quality tier; the keep-awake request stops the screen from dimming while
// a run is being driven (the windowed runtime applies it to the display).
#pragma once
#include <string_view>

namespace platform {

class Device {
 public:
  // Total system memory in MB: the override if one is set, else what the
  // system reports; 0 when it cannot be found out.
  int memory_mb() const;
  // Pretend to have `mb` MB (tests, trying out low-memory tiers); 0 or less
  // goes back to the real figure.
  void set_memory_mb_override(int mb) { override_mb_ = mb > 0 ? mb : 0; }

  void keep_screen_awake(bool on) { keep_awake_ = on; }
  bool screen_kept_awake() const { return keep_awake_; }

  static int system_memory_mb();
  // MemTotal from the text of /proc/meminfo, in MB; 0 if it is not there.
  static int meminfo_total_mb(std::string_view meminfo);

 private:
  int override_mb_ = 0;
  bool keep_awake_ = false;
};

}  // namespace platform
