#include <gtest/gtest.h>

#include "support/capture_world.h"
#include "trackers/browser/browser_loop.h"
#include "trackers/browser/visit_recorder.h"

namespace {

using platform::NativeBrowserTab;
using storage::BrowserVisit;
using trackers::browser::BrowserLoop;

class BrowserRecorderTest : public ::testing::Test {
 protected:
  BrowserRecorderTest() { world_.control->native_browser_tracking = true; }

  // One tick of the loop with `tab` in front, then the 2 s until the next one.
  void sample(std::optional<NativeBrowserTab> tab) {
    world_.probes->set_browser_tab(std::move(tab));
    loop_.tick();
    world_.clock.advance(std::chrono::seconds(2));
  }
  void sample(const char* url, std::optional<std::string> title = std::nullopt) {
    sample(NativeBrowserTab{url, std::move(title)});
  }
  std::vector<BrowserVisit> rows() { return *world_.capture().db->browser_visits_between(0, INT64_MAX); }

  support::CaptureWorld world_;
  BrowserLoop loop_{world_.auth, world_.captures, world_.control, world_.probes};
};

TEST_F(BrowserRecorderTest, LongStayIsCutAfterFifteenSecondsAndTheRestWrittenOnLeaving) {
  const auto t = world_.clock.now_unix();
  for (int i = 0; i <= 10; ++i) sample("https://example.com/a", "A");  // T .. T+20
  sample("https://example.com/b", "B");                                // T+22: leaves A
  EXPECT_EQ(rows(), (std::vector<BrowserVisit>{
                        {t, "https://example.com/a", "A", "Google Chrome", 16},
                        {t + 16, "https://example.com/a", "A", "Google Chrome", 4},
                    }));
}

TEST_F(BrowserRecorderTest, ASingleSampleOrAGapWritesNothing) {
  sample("https://example.com/once");
  sample("https://example.com/other");            // "once" lasted 0 s
  world_.clock.advance(std::chrono::seconds(6));  // a gap of 8 s ends "other" unwritten
  sample("https://example.com/other");
  sample("https://example.com/other");
  sample(std::nullopt);  // Chrome left the front: the 2-s visit is written
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].duration_s, 2);
}

TEST_F(BrowserRecorderTest, AddressIsRecordedWithoutSecretsOrByOriginOnly) {
  struct Case {
    bool domain_only;
    const char* url;
    std::optional<std::string> title;
    std::string recorded_url;
    std::optional<std::string> recorded_title;
  };
  const Case cases[] = {
      {false, "https://user:pw@Example.com:8443/p/q?x=1#frag", "T", "https://example.com:8443/p/q", "T"},
      {false, "http://example.com:80/", "T", "http://example.com/", "T"},
      {true, "https://user:pw@Example.com/p/q?x=1#frag", "T", "https://example.com", std::nullopt},
      {true, "https://example.com:8443/", "T", "https://example.com:8443", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    support::CaptureWorld world;
    world.control->native_browser_tracking = true;
    world.control->domain_only = c.domain_only;
    BrowserLoop loop{world.auth, world.captures, world.control, world.probes};
    for (auto tab : {std::optional<NativeBrowserTab>({c.url, c.title}),
                     std::optional<NativeBrowserTab>({c.url, c.title}), std::optional<NativeBrowserTab>()}) {
      world.probes->set_browser_tab(tab);
      loop.tick();
      world.clock.advance(std::chrono::seconds(2));
    }
    auto visits = *world.capture().db->browser_visits_between(0, INT64_MAX);
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].url, c.recorded_url);
    EXPECT_EQ(visits[0].page_title, c.recorded_title);
  }
}

TEST_F(BrowserRecorderTest, PagesThatAreNotWebAddressesAreNotVisits) {
  for (const char* url : {"chrome://settings", "file:///home/me/a.html", "not a url"}) {
    sample(url, "x");
    sample(url, "x");
  }
  sample(std::nullopt);
  EXPECT_TRUE(rows().empty());
}

TEST_F(BrowserRecorderTest, VisitKeepsTheLastTitleItReceived) {
  sample("https://example.com/", "One");
  sample("https://example.com/");
  sample("https://example.com/", "Two");
  sample("https://example.com/");
  sample(std::nullopt);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].page_title, "Two");
}

TEST_F(BrowserRecorderTest, SwitchingTrackingOffDropsTheOpenVisit) {
  sample("https://example.com/");
  sample("https://example.com/");
  world_.control->native_browser_tracking = false;
  sample("https://example.com/");
  EXPECT_TRUE(rows().empty());
  EXPECT_FALSE(world_.control->browser.lock()->open);
}

TEST_F(BrowserRecorderTest, PauseClosesAndWritesTheVisitOpenedBeforeIt) {
  sample("https://example.com/");
  sample("https://example.com/");
  world_.control->paused = true;
  sample("https://example.com/");
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].duration_s, 2);
}

TEST_F(BrowserRecorderTest, NothingIsSampledWithoutAScope) {
  world_.probes->set_idle_seconds(60.0);  // the default threshold
  sample("https://example.com/");
  sample("https://example.com/");
  world_.probes->set_idle_seconds(0.0);
  world_.control->resume_floor = world_.clock.now_unix() + 100;
  sample("https://example.com/");
  sample("https://example.com/");
  sample(std::nullopt);
  EXPECT_TRUE(rows().empty());
}

TEST_F(BrowserRecorderTest, IdentityChangeDropsTheOpenVisit) {
  sample("https://example.com/");
  sample("https://example.com/");
  world_.auth->set_personal(false);  // two identity changes: back to personal, a new epoch
  world_.auth->set_personal(true);
  world_.clock.advance(std::chrono::seconds(1));
  sample("https://example.com/");
  sample(std::nullopt);
  EXPECT_TRUE(rows().empty());
}

TEST_F(BrowserRecorderTest, FamilyWorkspaceRecordsNoNativeVisits) {
  world_.sign_in(support::kWorldFamily);
  world_.confirm_policy();
  for (int i = 0; i < 3; ++i) sample("https://example.com/");
  sample(std::nullopt);
  EXPECT_TRUE(rows().empty());
}

TEST_F(BrowserRecorderTest, TaskTimerWorkspaceRecordsOnlyWithATimerAndAFreshPolicy) {
  world_.sign_in(support::kWorldTeam);
  sample("https://example.com/");  // no timer
  sample("https://example.com/");
  world_.start_timer();
  sample("https://example.com/");  // no policy
  sample("https://example.com/");
  world_.confirm_policy();
  sample("https://example.com/");
  sample("https://example.com/");
  sample(std::nullopt);
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].duration_s, 2);
}

class BrowserFinishTest : public BrowserRecorderTest {
 protected:
  void open_visit() {
    sample("https://example.com/");
    sample("https://example.com/");
  }
  void finish(std::uint64_t generation, bool allowed, bool domain_only) {
    auto recorder = world_.control->browser.lock();
    trackers::browser::finish(*recorder, world_.capture(), generation, allowed, domain_only);
  }
};

TEST_F(BrowserFinishTest, WritesTheOpenVisitOnlyForItsOwnScope) {
  struct Case {
    std::uint64_t generation;
    bool allowed;
    bool domain_only;
    std::size_t rows;
  };
  for (const Case c :
       {Case{0, true, false, 1}, Case{1, true, false, 0}, Case{0, false, false, 0}, Case{0, true, true, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.generation << c.allowed << c.domain_only);
    const auto before = rows().size();
    open_visit();
    finish(c.generation, c.allowed, c.domain_only);
    EXPECT_EQ(rows().size() - before, c.rows);
    EXPECT_FALSE(world_.control->browser.lock()->open);
    sample(std::nullopt);
  }
}

}  // namespace
