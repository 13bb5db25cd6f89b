// Browser: opens web addresses (store page, privacy policy, our other games) in
// the player's browser. Only plain http:// and https:// addresses without
// spaces or control characters are opened; anything else is refused with a log
// line. On the desktop the address goes to `xdg-open` as a single argument (no
// shell). Headless runs and tests record addresses instead of opening them.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

class Browser {
 public:
  enum class Mode { Open, Record };
  using Listener = std::function<void(const std::string& address)>;

  // `launcher` is looked up on PATH; it gets the address as its only argument.
  explicit Browser(Mode mode = Mode::Open, std::string launcher = "xdg-open");
  ~Browser();  // reaps launchers that have finished, never waits for the rest
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  static bool acceptable(std::string_view address);

  // False if the address is refused or the launcher could not be started.
  bool open(std::string_view address);

  // Addresses opened (or recorded) so far, oldest first.
  const std::vector<std::string>& opened() const { return opened_; }

  // Called for every address that is opened or recorded.
  void set_listener(Listener listener) { listener_ = std::move(listener); }

  // Collects launchers that have exited, without blocking; open() does this too.
  void reap();
  std::size_t launchers_running() const { return children_.size(); }

 private:
  Mode mode_;
  std::string launcher_;
  std::vector<std::string> opened_;
  std::vector<pid_t> children_;
  Listener listener_;
};

}  // namespace platform
