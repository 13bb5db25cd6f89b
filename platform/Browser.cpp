#include "platform/Browser.h"

#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

// Printable form for log lines: control bytes as \xNN, long addresses cut.
std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s.substr(0, 200)) {
    if (c < 0x20 || c == 0x7f) {
      static const char hex[] = "0123456789abcdef";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > 200) out += "...";
  return out;
}

}  // namespace

Browser::Browser(Mode mode, std::string launcher) : mode_(mode), launcher_(std::move(launcher)) {}

Browser::~Browser() { reap(); }

bool Browser::acceptable(std::string_view address) {
  std::string_view rest;
  if (address.starts_with("https://")) {
    rest = address.substr(8);
  } else if (address.starts_with("http://")) {
    rest = address.substr(7);
  } else {
    return false;
  }
  if (rest.empty()) return false;
  for (unsigned char c : address)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

bool Browser::open(std::string_view address) {
  reap();
  if (!acceptable(address)) {
    engine::log_warn("refusing to open address \"" + printable(address) + "\": only http:// and https:// addresses "
                     "without spaces or control characters are opened");
    return false;
  }
  std::string url(address);
  if (mode_ == Mode::Open) {
    char* argv[] = {launcher_.data(), url.data(), nullptr};
    // The browser must not inherit the game's blocked or ignored signals.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, launcher_.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
      engine::log_warn("cannot open " + url + ": starting " + launcher_ + " failed: " + std::strerror(err));
      return false;
    }
    children_.push_back(pid);
  }
  opened_.push_back(url);
  if (listener_) listener_(opened_.back());
  return true;
}

void Browser::reap() {
  for (size_t n = 0; n < children_.size();) {
    int status = 0;
    const pid_t r = waitpid(children_[n], &status, WNOHANG);
    // r == 0: still running. ECHILD: someone else reaped it (SIGCHLD ignored or
    // a handler that waits for all children).
    if (r == children_[n] || (r < 0 && errno == ECHILD)) {
      children_[n] = children_.back();
      children_.pop_back();
    } else {
      ++n;
    }
  }
}

}  // namespace platform
