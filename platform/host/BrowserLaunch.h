// How an accepted address reaches the player's browser on this host: on the desktop a
// launcher program (xdg-open) started with the address as its only argument, no shell;
// in a browser tab a new tab opened by the page itself.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform::host {

// Starts the browser on `url`; a started launcher process is added to `children`.
// False with `error` set when it could not be started.
bool launch_browser(const std::string& launcher, const std::string& url, std::vector<pid_t>& children,
                    std::string* error);
// Forgets launchers that have exited, without blocking.
void reap_browsers(std::vector<pid_t>& children);

}  // namespace platform::host
