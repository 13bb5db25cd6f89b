#include "platform/host/BrowserLaunch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace platform::host {

bool launch_browser(const std::string& launcher, const std::string& url, std::vector<pid_t>& children,
                    std::string* error) {
  std::string program = launcher, address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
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
  const int err = posix_spawnp(&pid, launcher.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    *error = "starting " + launcher + " failed: " + std::strerror(err);
    return false;
  }
  children.push_back(pid);
  return true;
}

void reap_browsers(std::vector<pid_t>& children) {
  for (size_t n = 0; n < children.size();) {
    int status = 0;
    const pid_t r = waitpid(children[n], &status, WNOHANG);
    // r == 0: still running. ECHILD: someone else reaped it (SIGCHLD ignored or
    // a handler that waits for all children).
    if (r == children[n] || (r < 0 && errno == ECHILD)) {
      children[n] = children.back();
      children.pop_back();
    } else {
      ++n;
    }
  }
}

}  // namespace platform::host
