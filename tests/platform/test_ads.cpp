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
  ads.tick(HouseAds::first_ad_after_seconds);  // past the first minute of play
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

TEST(HouseAds, AtMostOneAdPerThreeMinutesOfPlayAndNoneInTheFirstMinuteButEveryRequestCounts) {
  HouseAds ads;
  int heard = 0;
  ads.set_listener([&](const char*) { ++heard; });
  // Each request at a moment of play (seconds since the start): whether an ad shows.
  struct Request {
    double at;
    bool shows;
  } requests[] = {
      {0, false},     // the first pause of the game
      {59, false},    // still the first minute
      {60, true},     // the first ad
      {61, false},    // while it shows (it is closed at 64)
      {120, false},   // a minute after it
      {239.5, false}, // just short of three minutes after it
      {240, true},    // three minutes after it
      {300, false},
      {600, true},
  };
  double now = 0;
  int shown = 0;
  for (const Request& r : requests) {
    SCOPED_TRACE(r.at);
    for (; now + 1e-9 < r.at; now += 1.0 / 60) {
      ads.tick(1.0 / 60);
      if (ads.can_close()) ads.close();
      if (now > 64 && now < 65) EXPECT_FALSE(ads.showing()) << "the first was closed once it could be";
    }
    bool was_showing = ads.showing();
    ads.request_interstitial();
    EXPECT_EQ(ads.showing() && !was_showing, r.shows);
    if (r.shows) ++shown;
  }
  EXPECT_EQ(ads.interstitials(), 9) << "every request counts";
  EXPECT_EQ(heard, 9);
  EXPECT_EQ(ads.shown(), shown);
}
