#include "platform/Ads.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace platform;

TEST(Ads, AbsentServiceSkipsRequestsAndRecorderCountsThem) {
  std::vector<std::string> events;
  NoAds none;
  none.set_listener([&](const char* kind) { events.push_back(std::string("none:") + kind); });
  RecordingAds rec;
  rec.set_listener([&](const char* kind) { events.push_back(std::string("rec:") + kind); });
  for (AdService* s : {static_cast<AdService*>(&none), static_cast<AdService*>(&rec)}) {
    s->request_interstitial();
    s->request_banner();
    s->request_banner();
  }
  EXPECT_FALSE(none.present());
  EXPECT_EQ(none.interstitials() + none.banners(), 0);
  EXPECT_TRUE(rec.present());
  EXPECT_EQ(rec.interstitials(), 1);
  EXPECT_EQ(rec.banners(), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"rec:interstitial", "rec:banner", "rec:banner"}));
}

TEST(HouseAds, CountdownRunsOnRealTimeFramesBeforeTheAdCanBeClosed) {
  HouseAds ads;
  std::vector<std::string> events;
  ads.set_listener([&](const char* kind) { events.emplace_back(kind); });
  EXPECT_FALSE(ads.showing());
  ads.request_banner();  // counted, nothing drawn on the desktop
  EXPECT_FALSE(ads.showing());

  ads.request_interstitial();
  ASSERT_TRUE(ads.showing());
  EXPECT_EQ(ads.countdown_left(), HouseAds::countdown_seconds);
  for (int frame = 0; frame < 179; ++frame) ads.tick(1.0 / 60.0);
  EXPECT_FALSE(ads.can_close());
  ads.close();  // too early: ignored
  EXPECT_TRUE(ads.showing());
  ads.tick(-5.0);
  ads.tick(std::numeric_limits<double>::quiet_NaN());
  EXPECT_NEAR(ads.countdown_left(), 1.0 / 60.0, 1e-9);
  ads.tick(1.0 / 60.0);  // frame 180: three seconds
  EXPECT_TRUE(ads.can_close());
  EXPECT_EQ(ads.countdown_left(), 0.0);
  ads.close();
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(ads.interstitials(), 1);
  EXPECT_EQ(ads.banners(), 1);
  EXPECT_EQ(events, (std::vector<std::string>{"banner", "interstitial"}));
}

TEST(HouseAds, RequestsWhileShowingQueueWithTheirOwnCountdown) {
  HouseAds ads;
  ads.request_interstitial();
  ads.tick(2.0);
  ads.request_interstitial();
  ads.request_interstitial();
  EXPECT_EQ(ads.waiting(), 2);
  EXPECT_NEAR(ads.countdown_left(), 1.0, 1e-9);  // a new request does not restart the one on screen
  for (int shown = 0; shown < 3; ++shown) {
    ASSERT_TRUE(ads.showing()) << shown;
    ads.tick(10.0);
    ads.close();
    if (ads.showing()) {
      EXPECT_EQ(ads.countdown_left(), HouseAds::countdown_seconds);
    }
  }
  EXPECT_FALSE(ads.showing());
  EXPECT_EQ(ads.waiting(), 0);
  EXPECT_EQ(ads.interstitials(), 3);
}
