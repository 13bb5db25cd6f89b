#include "platform/Ads.h"

#include <cmath>

namespace platform {

void AdService::request_interstitial() {
  if (!present()) return;
  ++interstitials_;
  on_interstitial();
  if (listener_) listener_("interstitial");
}

void AdService::request_banner() {
  if (!present()) return;
  ++banners_;
  on_banner();
  if (listener_) listener_("banner");
}

void HouseAds::on_interstitial() {
  if (queued_++ == 0) countdown_ = countdown_seconds;
}

void HouseAds::tick(double real_seconds) {
  if (!showing() || !std::isfinite(real_seconds) || real_seconds <= 0.0) return;
  countdown_ -= real_seconds;
  // Frame steps like 1/60 do not add up exactly; within a microsecond is done.
  if (countdown_ < 1e-6) countdown_ = 0.0;
}

void HouseAds::close() {
  if (!can_close()) return;
  --queued_;
  countdown_ = queued_ > 0 ? countdown_seconds : 0.0;
}

}  // namespace platform
