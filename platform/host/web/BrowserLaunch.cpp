#include "platform/host/BrowserLaunch.h"

#include <emscripten.h>

namespace platform::host {

// A new tab without a way back to the game's page (noopener).
EM_JS(int, open_in_new_tab, (const char* url), {
  const w = window.open(UTF8ToString(url), "_blank", "noopener");
  return w === null ? 0 : 1;
});

bool launch_browser(const std::string&, const std::string& url, std::vector<pid_t>&, std::string*) {
  // With "noopener" window.open returns null even when the tab opened, so a blocked
  // pop-up cannot be told apart from an opened one: the page has done what it can.
  open_in_new_tab(url.c_str());
  return true;
}

void reap_browsers(std::vector<pid_t>&) {}

}  // namespace platform::host
