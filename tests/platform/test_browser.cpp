/*
 * Checks which addresses the browser wrapper accepts, how it hands one to an external launcher and
 * what it reports when that fails. The address table runs in Record mode and compares the verdict,
 * the opened list, the listener and the log with one another. The launcher tests use Open mode
 * with a script or a name that does not exist. The built-in links then go through the same
 * acceptance rule.
 */
#include "platform/Browser.h"
#include "platform/Links.h"

#include "PlatformTestSupport.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <set>

using platform::Browser;
using platform_test::count_lines;
using ::testing::HasSubstr;

namespace {

struct AddressCase {
  std::string address;
  bool accepted;
};

const std::vector<AddressCase> address_cases = {
    {"https://sitedrive.example/store", true},
    {"http://sitedrive.example", true},
    {"https://sitedrive.example/search?q=dump+truck&page=2#top", true},
    {"https://sitedrive.example/a;b|c&d=$(id)`e`'f'\"g\"", true},  // no shell, so nothing to fear
    {"https://sitedrive.example/gr%C3%BAa/grúa", true},
    {"", false},
    {"https://", false},
    {"http:/sitedrive.example", false},
    {"HTTPS://sitedrive.example", false},
    {"ftp://sitedrive.example/file", false},
    {"file:///etc/passwd", false},
    {"javascript:alert(1)", false},
    {"mailto:dev@sitedrive.example", false},
    {"--help https://sitedrive.example", false},
    {" https://sitedrive.example", false},
    {"https://sitedrive.example/a b", false},
    {"https://sitedrive.example/\n--new-window", false},
    {"https://sitedrive.example/\t", false},
    {"https://sitedrive.example/\x7f", false},
    {"https://sitedrive.example/\x1b[2J", false},
    {std::string("https://sitedrive.example/\0evil", 31), false},
};

class BrowserLaunch : public platform_test::ScratchDir {};

}  // namespace

TEST(Browser, OpensOnlyPlainWebAddresses) {
  Browser browser(Browser::Mode::Record);
  std::vector<std::string> heard;
  browser.set_listener([&](const std::string& a) { heard.push_back(a); });
  std::vector<std::string> expected;
  int refused = 0;
  ::testing::internal::CaptureStderr();
  for (const auto& c : address_cases) {
    EXPECT_EQ(Browser::acceptable(c.address), c.accepted) << ::testing::PrintToString(c.address);
    EXPECT_EQ(browser.open(c.address), c.accepted) << ::testing::PrintToString(c.address);
    if (c.accepted) expected.push_back(c.address);
    refused += !c.accepted;
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(browser.opened(), expected);
  EXPECT_EQ(heard, expected);
  // One line per refusal: control characters must not break the log apart.
  EXPECT_EQ(count_lines(err), refused) << err;
  EXPECT_EQ(browser.launchers_running(), 0u);
}

TEST_F(BrowserLaunch, PassesTheAddressAsOneArgumentAndReapsTheLauncher) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // A stand-in for xdg-open that reports its arguments on the inherited pipe.
  const std::string launcher = path("fake-open");
  // Prints the argument count and then the arguments, with a bar after each, so one intact
  // argument reads as "1|address|". An address split at ; or & would change the count or the text.
  platform_test::write_file(launcher, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >&" + std::to_string(out[1]) + "\n");
  ASSERT_EQ(chmod(launcher.c_str(), 0755), 0);

  const std::string address = "https://sitedrive.example/a;b&c=$(touch${IFS}pwned)`id`";
  {
    Browser browser(Browser::Mode::Open, launcher);
    ASSERT_TRUE(browser.open(address));
    // The launcher has its own copy by now. While this one stayed open, read_all would see no end
    // of file and would sit out its timeout.
    close(out[1]);
    EXPECT_EQ(platform_test::read_all(out[0]), "1|" + address + "|");
    close(out[0]);

    // Wait until the launcher has exited, without collecting it ourselves.
    siginfo_t info{};
    // WNOWAIT leaves the exited launcher collectable, so the count of 1 shows that it is dropped
    // by reap() and not by the exit itself.
    ASSERT_EQ(waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(browser.launchers_running(), 1u);
    browser.reap();
    EXPECT_EQ(browser.launchers_running(), 0u);
    EXPECT_EQ(browser.opened(), std::vector<std::string>{address});
  }
  // With no children left waitpid returns -1; a running child would give 0 and an uncollected one
  // its pid.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a launcher was left unreaped";
  EXPECT_FALSE(platform_test::fs::exists(path("pwned")));
}

TEST(Browser, MissingLauncherIsReportedAndNothingCountsAsOpened) {
  Browser browser(Browser::Mode::Open, "sitedrive-no-such-launcher");
  int heard = 0;
  browser.set_listener([&](const std::string&) { ++heard; });
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(browser.open("https://sitedrive.example/store"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_lines(err), 1) << err;
  EXPECT_THAT(err, HasSubstr("sitedrive-no-such-launcher"));
  EXPECT_TRUE(browser.opened().empty());
  EXPECT_EQ(heard, 0);
}

TEST(Links, EveryLinkIsADistinctAddressTheBrowserOpens) {
  std::vector<std::string_view> links = {platform::links::store_page, platform::links::developer_page,
                                         platform::links::privacy_policy};
  for (int i = 0; i < platform::links::cross_promo_count; ++i) links.push_back(platform::links::cross_promo(i));
  // Three fixed links plus six from cross_promo.
  EXPECT_EQ(links.size(), 9u);
  for (auto l : links) EXPECT_TRUE(Browser::acceptable(l)) << l;
  EXPECT_EQ(std::set<std::string_view>(links.begin(), links.end()).size(), links.size());
  EXPECT_TRUE(platform::links::cross_promo(-1).empty());
  EXPECT_TRUE(platform::links::cross_promo(platform::links::cross_promo_count).empty());
}
