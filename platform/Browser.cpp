/*
 * Vets an address, hands it to a launcher process and records it. A refused address or failed
 * launch returns early, so the list and the listener see only addresses that got through. Launches
 * and reap share the list of child processes.
 */
#include "platform/Browser.h"

#include "engine/core/Log.h"
#include "platform/host/BrowserLaunch.h"

namespace platform {
namespace {

// Printable form for log lines: control bytes as \xNN, long addresses cut.
std::string printable(std::string_view s) {
  std::string out;
  // The cut counts input bytes, so the result can be longer: a newline becomes the four characters
  // \x0a.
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
  // As signed char, bytes from 0x80 up would be negative and count as control characters, refusing
  // addresses with UTF-8 text.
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
    std::string error;
    if (!host::launch_browser(launcher_, url, children_, &error)) {
      engine::log_warn("cannot open " + url + ": " + error);
      return false;
    }
  }
  opened_.push_back(url);
  if (listener_) listener_(opened_.back());
  return true;
}

void Browser::reap() { host::reap_browsers(children_); }

}  // namespace platform
