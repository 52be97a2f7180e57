// "/ingest" and "/report-error" over real sockets into a real capture store.
#include <gtest/gtest.h>

#include "server_fixture.h"
#include "support/faulty_vfs.h"
#include "support/small_disk.h"
#include "support/sqlite_probe.h"

namespace {

using server_test::kAfterChange;
using server_test::kFamily;
using server_test::kTeam;
using server_test::Reported;
using server_test::ServerTest;

std::string visit(const std::string& url, std::int64_t ts = kAfterChange, const std::string& more = "") {
  return R"({"url":")" + url + R"(","page_title":"Title","ts":)" + std::to_string(ts) +
         R"(,"browser":"Firefox","duration_s":7)" + more + "}";
}

class IngestTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    use_personal_mode();
    control_->paused = false;
  }
};

TEST_F(IngestTest, StoresTheVisitAsSent) {
  const std::string url = "https://user:pw@Example.com:8443/a/b?q=1#frag";
  EXPECT_EQ(post("/ingest", visit(url, kAfterChange, R"(,"extra":{"x":[1]})")), 200);
  EXPECT_EQ(post("/ingest", R"({"url":"https://e.example/","ts":1700000200,"duration_s":-5})"), 200);
  const auto rows = stored_visits();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (storage::BrowserVisit{kAfterChange, url, "Title", "Firefox", 7}));
  EXPECT_EQ(rows[1],
            (storage::BrowserVisit{1'700'000'200, "https://e.example/", std::nullopt, std::nullopt, -5}));
}

TEST_F(IngestTest, DomainOnlyKeepsTheOriginAndDropsTheTitle) {
  control_->domain_only = true;
  struct Case {
    std::string url;
    int status;
    const char* stored;
  };
  const Case cases[] = {
      {"https://Shop.Example.com/cart?item=3#top", 200, "https://shop.example.com"},
      {"http://127.0.0.1:8080/x", 200, "http://127.0.0.1:8080"},
      {"https://[::1]:443/", 200, "https://[::1]"},
      {"chrome://settings/", 204, nullptr},
      {"file:///home/me/notes.txt", 204, nullptr},
      {"not a url", 204, nullptr},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(post("/ingest", visit(c.url)), c.status) << c.url;
    if (c.stored) expected.push_back(c.stored);
  }
  std::vector<std::string> urls;
  for (const auto& row : stored_visits()) {
    urls.push_back(row.url);
    EXPECT_FALSE(row.page_title) << row.url;
  }
  EXPECT_EQ(urls, expected);
}

TEST_F(IngestTest, MarkersAreKeptWhilePausedButOrdinaryVisitsAreNot) {
  control_->paused = true;
  control_->domain_only = true;
  control_->resume_floor = kAfterChange + 1000;
  EXPECT_EQ(post("/ingest", visit("https://a.example/")), 204);
  EXPECT_EQ(post("/ingest", visit("user_turn_off_in_browser")), 200);
  EXPECT_EQ(post("/ingest", visit("user_turn_on_in_browser")), 200);
  EXPECT_EQ(post("/ingest", visit("User_turn_on_in_browser")), 204);  // markers match exactly
  const auto rows = stored_visits();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0],
            (storage::BrowserVisit{kAfterChange, "user_turn_off_in_browser", "Title", "Firefox", 7}));

  control_->paused = false;
  EXPECT_EQ(post("/ingest", visit("https://a.example/", kAfterChange + 999)),
            204);  // before the resume floor
  EXPECT_EQ(post("/ingest", visit("https://a.example/", kAfterChange + 1000)), 200);
}

TEST_F(IngestTest, NothingIsWrittenWhileTheAppSamplesTheBrowserItself) {
  control_->native_browser_tracking = true;
  EXPECT_EQ(post("/ingest", visit("https://a.example/")), 204);
  EXPECT_EQ(post("/ingest", visit("user_turn_on_in_browser")), 204);
  EXPECT_TRUE(stored_visits().empty());
}

TEST_F(IngestTest, WithoutATabSamplerTheSwitchDropsNoVisits) {
  tab_sampler_ = false;
  start({server_test::free_port()});
  control_->native_browser_tracking = true;
  EXPECT_EQ(post("/ingest", visit("https://a.example/")), 200);
  EXPECT_EQ(stored_visits().size(), 1u);
}

TEST_F(IngestTest, VisitsFromBeforeTheIdentityChangeAreDropped) {
  const std::int64_t changed_at = 1'700'000'001;  // the fake clock's second + 1
  EXPECT_EQ(post("/ingest", visit("user_turn_on_in_browser", changed_at - 1)), 204);
  EXPECT_EQ(post("/ingest", visit("https://a.example/", -1)), 204);
  EXPECT_EQ(post("/ingest", visit("https://a.example/", changed_at)), 200);
}

TEST_F(IngestTest, WorkspaceKindDecides) {
  auth_->set_personal(false);
  sign_in(kFamily);
  EXPECT_EQ(post("/ingest", visit("https://family.example/", kAfterChange)), 200);
  ASSERT_EQ(stored_visits().size(), 1u);

  sign_in(kTeam);  // a task-timer workspace: markers included, nothing is taken
  EXPECT_EQ(post("/ingest", visit("https://a.example/")), 204);
  EXPECT_EQ(post("/ingest", visit("user_turn_on_in_browser")), 204);
  EXPECT_TRUE(stored_visits().empty());

  sign_in(std::nullopt);  // signed in without a workspace: nothing to record for
  EXPECT_EQ(post("/ingest", visit("https://a.example/")), 204);
}

TEST_F(IngestTest, UnavailableStoreAnswers503) {
  start(server_test::free_ports(),
        {.open_db = [](const std::filesystem::path&) -> storage::DbResult<storage::Db::Handle> {
          return storage::DbError::binding("disk on fire");
        }});
  EXPECT_EQ(post("/ingest", visit("https://a.example/")), 503);
}

TEST_F(IngestTest, AVisitTheStoreRefusesIsNeverAcknowledged) {
  ASSERT_EQ(post("/ingest", visit("https://a.example/")), 200);
  std::filesystem::path store;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.path()))
    if (entry.path().filename() == "data.db") store = entry.path();
  ASSERT_FALSE(store.empty());
  // The store's own file refuses the insert, as a full disk or a damaged page would.
  support::SqliteProbe probe(store);
  probe.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON browser_visit BEGIN SELECT RAISE(ABORT, 'database or disk is "
      "full'); END");
  EXPECT_EQ(post("/ingest", visit("https://b.example/")), 500);
  ASSERT_EQ(stored_visits().size(), 1u);

  probe.exec("DROP TRIGGER refuse");
  EXPECT_EQ(post("/ingest", visit("https://d.example/")), 200);
  const auto rows = stored_visits();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].url, "https://d.example/");
}

// The store on a small tmpfs that fills up: the extension is told to send again later, and what
// it sends then is written once.
class IngestFullDiskTest : public IngestTest {
 protected:
  void SetUp() override {
    if (!disk_.mounted()) GTEST_SKIP() << disk_.why_not();
    start(server_test::free_ports(), {.open_db = [this](const std::filesystem::path&) {
            return storage::Db::open(disk_.path() / "data.db");
          }});
    use_personal_mode();
    control_->paused = false;
  }

  // The answer as the extension gets it: the status and its Retry-After header.
  std::pair<int, std::string> post_visit(int n, const std::string& title) {
    const auto body = R"({"url":"https://a.example/)" + std::to_string(n) + R"(","page_title":")" + title +
                      R"(","ts":)" + std::to_string(kAfterChange + n) +
                      R"(,"browser":"Firefox","duration_s":7})";
    auto result = client().Post("/ingest", {{"x-korvane-token", link_.token}}, body, "application/json");
    if (!result) return {-1, ""};
    return {result->status, result->get_header_value("Retry-After")};
  }

  support::SmallDisk disk_{"4m"};  // before the fixture starts any thread
};

TEST_F(IngestFullDiskTest, AFullDiskAsksTheExtensionToSendAgainLaterAndTakesItThen) {
  const std::string title(3000, 't');
  ASSERT_EQ(post_visit(0, title).first, 200);  // the store is open before the disk fills
  std::pair<int, std::string> answer{200, ""};
  int n = 1;
  disk_.fill();
  testing::internal::CaptureStderr();
  for (; n < 3000 && answer.first == 200; ++n) answer = post_visit(n, title);
  EXPECT_EQ(answer, (std::pair<int, std::string>{503, "30"}));
  const int refused = n - 1;
  EXPECT_TRUE(reported().empty()) << "a full disk is the machine's, not ours";

  disk_.make_room();
  EXPECT_EQ(post_visit(refused, title).first, 200);  // sent again
  testing::internal::GetCapturedStderr();
  const auto rows = stored_visits();
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(refused + 1));
  for (int i = 0; i <= refused; ++i) EXPECT_EQ(rows[i].url, "https://a.example/" + std::to_string(i));
}

// The file layer that puts faults in, set up before the store and gone after it.
struct FaultyLayer {
  support::FaultyVfs vfs_;
};

class IngestDiskFaultTest : public FaultyLayer, public IngestTest {
 protected:
  // The answer as the extension gets it: the status and its Retry-After header.
  std::pair<int, std::string> post_visit(int n) {
    auto result =
        client().Post("/ingest", {{"x-korvane-token", link_.token}},
                      visit("https://a.example/" + std::to_string(n), kAfterChange + n), "application/json");
    if (!result) return {-1, ""};
    return {result->status, result->get_header_value("Retry-After")};
  }
};

// A disk over quota, a failing disk and a network file system that says it is full only at fsync
// refuse the visits as a full disk does: 503 with Retry-After, and taken when sent again.
TEST_F(IngestDiskFaultTest, AnyDiskThatRefusesWritesAsksTheExtensionToSendAgain) {
  struct Case {
    const char* what;
    support::FaultyVfs::Fault where;
    int error_number;
  };
  int n = 0;
  ASSERT_EQ(post_visit(n++).first, 200);  // the store is open before the disk refuses writes
  for (auto c : {Case{"over quota", support::FaultyVfs::Fault::write, EDQUOT},
                 Case{"I/O error", support::FaultyVfs::Fault::write, EIO},
                 Case{"no room at fsync", support::FaultyVfs::Fault::sync, ENOSPC}}) {
    SCOPED_TRACE(c.what);
    vfs_.fail(c.where, c.error_number);
    testing::internal::CaptureStderr();
    EXPECT_EQ(post_visit(n), (std::pair<int, std::string>{503, "30"}));
    testing::internal::GetCapturedStderr();
    vfs_.heal();
    EXPECT_EQ(post_visit(n++).first, 200);  // sent again
  }
  EXPECT_TRUE(reported().empty()) << "a refusing disk is the machine's, not ours";
  const auto rows = stored_visits();
  ASSERT_EQ(rows.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i].url, "https://a.example/" + std::to_string(i));
}

class ReportErrorTest : public ServerTest {
 protected:
  int report(const std::string& message, const std::string& more = "") {
    std::string body = R"({"message":)" + nlohmann::json(message).dump() + more + "}";
    return post("/report-error", body);
  }
};

TEST_F(ReportErrorTest, HandsErrorsOnWithTheirExtrasInOrder) {
  EXPECT_EQ(report("boom"), 200);
  EXPECT_EQ(report("bang", R"(,"url":"https://a.example/","context":"popup","stack":"at x","other":1)"), 200);
  EXPECT_EQ(post("/report-error", R"(["array form",null,"bg",null])"), 200);
  const auto got = reported();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].source, "extension");
  EXPECT_EQ(got[0].message, "boom");
  EXPECT_TRUE(got[0].extras.empty());
  EXPECT_EQ(got[1].extras,
            (obs::Extras{{"stack", "at x"}, {"context", "popup"}, {"url", "https://a.example/"}}));
  EXPECT_EQ(got[2].extras, (obs::Extras{{"context", "bg"}}));
}

TEST_F(ReportErrorTest, BenignErrorsAreTakenButNeitherReportedNorCounted) {
  for (const char* message :
       {"Error: No tab with id: 42.", "Invalid tab ID", "x ChromeMethodBFE y", "net::FILE_ERROR_NOT_FOUND",
        "QuotaExceededError: full", "exceeds quota limitations", "An unexpected error occurred"})
    EXPECT_EQ(report(message), 200) << message;
  EXPECT_TRUE(reported().empty());
  EXPECT_EQ(report("Quota limitations reached"), 200);  // case-sensitive
  EXPECT_EQ(reported().size(), 1u);
  for (int i = 0; i < 9; ++i) report("e");  // the benign ones left the window's ten slots free
  EXPECT_EQ(reported().size(), 10u);
}

TEST_F(ReportErrorTest, AtMostTenReportsPerMinuteWindow) {
  for (int i = 0; i < 11; ++i) EXPECT_EQ(report("e" + std::to_string(i)), 200);
  EXPECT_EQ(reported().size(), 10u);
  clock_.advance(std::chrono::seconds(59));
  report("still the full window");
  EXPECT_EQ(reported().size(), 10u);
  clock_.advance(std::chrono::seconds(1));  // 60 s after the window opened
  report("new window");
  for (int i = 0; i < 10; ++i) report("more");
  const auto got = reported();
  ASSERT_EQ(got.size(), 20u);
  EXPECT_EQ(got[10].message, "new window");
}

TEST_F(ReportErrorTest, TaskTimerWorkspaceTakesNothing) {
  sign_in(kTeam);
  EXPECT_EQ(report("boom"), 204);
  EXPECT_EQ(report("No tab with id 1"), 204);
  EXPECT_TRUE(reported().empty());
  sign_in(kFamily);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(report("boom"), 200);  // the window was not touched
  EXPECT_EQ(reported().size(), 10u);
}

}  // namespace
