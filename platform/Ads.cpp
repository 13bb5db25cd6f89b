/*
 * Requests pass one shared gate that counts them, runs the service's hook and then tells the
 * listener; for house ads the hook decides whether an ad goes up.
 */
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
  // Frame steps like 1/60 do not add up exactly; within a microsecond is on time.
  constexpr double kSlack = 1e-6;
  if (showing_ || played_ + kSlack < first_ad_after_seconds) return;
  // Measured from when the last ad opened, not closed: one shown at 70 s blocks requests until 250
  // s.
  if (last_shown_at_ >= 0 && played_ - last_shown_at_ + kSlack < seconds_between_ads) return;
  showing_ = true;
  countdown_ = countdown_seconds;
  last_shown_at_ = played_;
  ++shown_;
}

void HouseAds::tick(double real_seconds) {
  if (!std::isfinite(real_seconds) || real_seconds <= 0.0) return;
  played_ += real_seconds;
  if (!showing()) return;
  countdown_ -= real_seconds;
  // can_close needs zero or less, so a rounding remainder is snapped away.
  if (countdown_ < 1e-6) countdown_ = 0.0;
}

void HouseAds::close() {
  if (!can_close()) return;
  showing_ = false;
  countdown_ = 0.0;
}

}  // namespace platform
