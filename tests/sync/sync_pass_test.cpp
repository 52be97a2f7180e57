#include "sync/sync_pass.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "storage/rows_json.h"
#include "storage/store_health.h"
#include "support/sqlite_probe.h"
#include "support/store_damage.h"
#include "sync/device_id.h"
#include "sync/screenshot_file.h"
#include "sync/sync_loops.h"
#include "sync_world.h"
#include "util/atomic_file.h"

using support::FakeResponse;
using support::RecordedRequest;
using syncing::RunOutcome;
using namespace std::chrono_literals;

namespace {

constexpr const char* kBatchPath = "/v1/sync/batch";

std::vector<std::string> uuids_of(const nlohmann::json& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row["client_uuid"].get<std::string>());
  return out;
}

// The service's side of the batch upload: stores what it is sent (by client_uuid, so a repeat is
// harmless) and answers with all of it, unless the script says otherwise. Counts, per row, the
// answers that reached the client.
class BatchService {
 public:
  explicit BatchService(support::FakeService& service) {
    service.respond_with("POST", kBatchPath,
                         [this](const RecordedRequest& request) { return answer(request); });
  }

  void fail_next(FakeResponse response) { push({std::move(response), false}); }
  // Stores the rows, but the answer never reaches the client (it times out).
  void lose_next_answer() { push({std::nullopt, true}); }
  void answer_next() { push({std::nullopt, false}); }

  std::map<std::string, int> delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
  }
  std::size_t stored() const {
    std::lock_guard lock(mutex_);
    return stored_.size();
  }

 private:
  struct Step {
    std::optional<FakeResponse> failure;
    bool lost = false;
  };

  void push(Step step) {
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(step));
  }

  FakeResponse answer(const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    Step step;
    if (!script_.empty()) {
      step = std::move(script_.front());
      script_.pop_front();
    }
    if (step.failure) return *step.failure;
    const auto body = request.json();
    nlohmann::json accepted = nlohmann::json::object();
    for (const char* kind : {"activity", "keystrokes", "browser"}) {
      accepted[kind] = uuids_of(body[kind]);
      for (const auto& id : accepted[kind]) {
        stored_.insert(id.get<std::string>());
        if (!step.lost) ++delivered_[id.get<std::string>()];
      }
    }
    if (!step.lost) return FakeResponse::json(200, {{"accepted", accepted}});
    FakeResponse lost;
    lost.delay = 10s;  // well past the batch timeout; the server's destructor cuts it short
    lost.raw_reply = "";
    return lost;
  }

  mutable std::mutex mutex_;
  std::deque<Step> script_;
  std::set<std::string> stored_;
  std::map<std::string, int> delivered_;
};

struct SyncPassTest : testing_sync::SyncWorld, ::testing::Test {
  SyncPassTest() { sign_in(); }

  RunOutcome pass() { return syncing::run_once(ctx()); }
  std::vector<RecordedRequest> batches() const { return service.requests("POST", kBatchPath); }
  std::string last_error() const { return *status->last_error.lock(); }
};

TEST_F(SyncPassTest, NothingPendingSendsNothingAndRecordsSuccess) {
  status->pending = 7;
  *status->last_error.lock() = "earlier";
  EXPECT_EQ(pass(), RunOutcome::Synced);
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(status->last_sync.load(), static_cast<std::uint64_t>(clock.now_unix()));
  EXPECT_EQ(status->pending.load(), 0u);
  EXPECT_EQ(last_error(), "");
  EXPECT_EQ(status->epoch.load(), auth->epoch());
}

TEST_F(SyncPassTest, BacklogDrainsInBatchesOf500WithTheScopedDeviceId) {
  BatchService backend(service);
  add_activity(1200);
  ASSERT_TRUE(db().add_keystrokes(1'700'000'040, 3));
  ASSERT_TRUE(
      db().insert_browser_visit({.ts = 1'700'000'000, .url = "https://example.com", .duration_s = 4}));

  EXPECT_EQ(pass(), RunOutcome::Synced);
  const auto sent = batches();
  ASSERT_EQ(sent.size(), 3u);
  std::vector<std::size_t> sizes;
  for (const auto& request : sent) sizes.push_back(request.json()["activity"].size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{500, 500, 200}));

  const auto& first = sent[0];
  EXPECT_EQ(first.header("authorization"), "Bearer a0");
  std::vector<std::string> keys;
  const auto body = nlohmann::ordered_json::parse(first.body);
  for (const auto& [key, value] : body.items()) keys.push_back(key);
  EXPECT_EQ(keys,
            (std::vector<std::string>{"device_id", "business_id", "activity", "keystrokes", "browser"}));
  EXPECT_EQ(first.json()["device_id"],
            syncing::scoped_device_id(testing_sync::kDevice, session(), testing_sync::kTeam));
  EXPECT_EQ(first.json()["business_id"], testing_sync::kTeam);
  EXPECT_EQ(first.json()["keystrokes"][0]["count"], 3);
  EXPECT_EQ(first.json()["browser"].size(), 1u);
  EXPECT_EQ(sent[1].json()["keystrokes"].size(), 0u);  // marked after the first batch
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(status->pending.load(), 0u);
}

TEST_F(SyncPassTest, RowsStayPendingUntilTheServiceListsThem) {
  add_activity(500);
  const auto all = uuids_of(nlohmann::json(*db().pending_activity(-1)));
  // A full batch with nothing accepted is not repeated; a partial acceptance marks only those rows.
  service.respond_once("POST", kBatchPath, FakeResponse::json(200, {{"accepted", nlohmann::json::object()}}));
  EXPECT_EQ(pass(), RunOutcome::Synced);
  EXPECT_EQ(batches().size(), 1u);
  EXPECT_EQ(pending(), 500);

  service.respond_once("POST", kBatchPath,
                       FakeResponse::json(200, {{"accepted", {{"activity", {all[0], all[7]}}}}}));
  service.respond_once("POST", kBatchPath, FakeResponse::json(200, {{"accepted", {{"unknown", 1}}}}));
  EXPECT_EQ(pass(), RunOutcome::Synced);
  EXPECT_EQ(pending(), 498);
  EXPECT_EQ(status->pending.load(), 498u);
  const auto left = uuids_of(nlohmann::json(*db().pending_activity(-1)));
  EXPECT_EQ(std::count(left.begin(), left.end(), all[0]) + std::count(left.begin(), left.end(), all[7]), 0);
}

TEST_F(SyncPassTest, KeystrokeBucketThatGrewDuringUploadStaysPending) {
  ASSERT_TRUE(db().add_keystrokes(1'700'000'040, 3));
  ASSERT_TRUE(db().add_keystrokes(1'700'000'100, 9));
  auto db_handle = capture().db;
  service.respond_with("POST", kBatchPath, [db_handle](const RecordedRequest& request) {
    (void)db_handle->add_keystrokes(1'700'000'040, 2);  // typed while the batch was out
    nlohmann::json accepted = {{"keystrokes", uuids_of(request.json()["keystrokes"])}};
    return FakeResponse::json(200, {{"accepted", accepted}});
  });

  EXPECT_EQ(pass(), RunOutcome::Synced);
  auto left = *db().pending_keystrokes(-1);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].ts_bucket, 1'700'000'040);
  EXPECT_EQ(left[0].count, 5);

  EXPECT_EQ(pass(), RunOutcome::Synced);
  EXPECT_EQ(batches().back().json()["keystrokes"][0]["count"], 5);  // sent again with the count it then had
}

TEST_F(SyncPassTest, NothingIsUploadedWithoutAWorkspaceSessionAndADeviceId) {
  add_activity(1);
  struct Case {
    const char* name;
    std::function<void(SyncPassTest&)> arrange;
  };
  const std::vector<Case> cases = {
      {"signed out", [](SyncPassTest& t) { ASSERT_TRUE(t.auth->clear(t.auth->epoch())); }},
      {"personal mode", [](SyncPassTest& t) { t.auth->set_personal(true); }},
      {"no workspace", [](SyncPassTest& t) { t.sign_in(std::nullopt); }},
      {"no device id", [](SyncPassTest& t) { t.settings->settings.lock()->device_id.clear(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sign_in();
    settings->settings.lock()->device_id = testing_sync::kDevice;
    (void)pass();  // binds the status to this identity
    *status->last_error.lock() = "kept";
    status->last_sync = 5;
    c.arrange(*this);
    const auto before = service.requests().size();
    EXPECT_EQ(pass(), RunOutcome::Skipped);
    EXPECT_EQ(service.requests().size(), before);
    EXPECT_EQ(last_error(), "kept");
    EXPECT_EQ(status->last_sync.load(), 5u);
  }
}

TEST_F(SyncPassTest, FailedBatchRecordsTheErrorTextAndKeepsTheRows) {
  struct Case {
    const char* name;
    std::vector<FakeResponse> answers;
    std::string error_prefix;
  };
  support::FakeService elsewhere;
  const std::vector<Case> cases = {
      {"server error", {FakeResponse::text(500, "")}, "backend returned 500 Internal Server Error"},
      {"redirect to another host",
       {FakeResponse::redirect(307, elsewhere.base_url() + kBatchPath)},
       "network error: refused to follow a redirect to another host with the request body"},
      {"refused",
       {FakeResponse::json(403, {{"error", "no"}})},
       R"(rejected: backend returned 403 Forbidden: {"error":"no"})"},
      {"401 twice",
       {FakeResponse::text(401, ""), FakeResponse::text(401, "")},
       "backend returned 401 Unauthorized"},
      {"dropped connection", {FakeResponse::dropped()}, "network error: "},
      {"not a batch answer", {FakeResponse::json(200, {{"accepted", 3}})}, ""},
  };
  service.respond_always("POST", "/v1/auth/refresh",
                         FakeResponse::json(200, {{"access_token", "a0"}, {"refresh_token", "r0"}}));
  add_activity(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& answer : c.answers) service.respond_once("POST", kBatchPath, answer);
    EXPECT_EQ(pass(), RunOutcome::Failed);
    EXPECT_TRUE(last_error().starts_with(c.error_prefix)) << last_error();
    EXPECT_FALSE(last_error().empty());
    EXPECT_EQ(status->pending.load(), 2u);
    EXPECT_EQ(pending(), 2);
  }
  EXPECT_NE(last_error().find("struct BatchAccepted"), std::string::npos) << last_error();
  EXPECT_TRUE(elsewhere.requests().empty());
}

TEST_F(SyncPassTest, ExpiredTokenIsRefreshedOnceAndTheBatchRepeated) {
  // Tokens that cannot appear in a log line by chance: the old pair, then the refreshed one.
  const std::vector<std::string> tokens{"acc-5e1b7d3f9a2c4068", "ref-8c4a2e6f0b9d1357",
                                        "acc-3f9d1b7e5c2a8046", "ref-7a5c3e1d9f0b2468"};
  ASSERT_TRUE(auth->update_tokens(auth->epoch(), tokens[0], tokens[1]));
  add_activity(1);
  service.respond_once("POST", kBatchPath, FakeResponse::text(401, ""));
  service.respond_once("POST", "/v1/auth/refresh",
                       FakeResponse::json(200, {{"access_token", tokens[2]}, {"refresh_token", tokens[3]}}));
  BatchService backend(service);

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(pass(), RunOutcome::Synced);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[sync] POST /v1/sync/batch -> 401, refreshing token\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[sync] POST /v1/sync/batch -> 200 (act=1 keys=0 br=0)\n"), std::string::npos) << log;
  // On no line of the log, whatever its wording.
  for (const auto& token : tokens) EXPECT_EQ(log.find(token), std::string::npos) << token << " in:\n" << log;
  const auto all = service.requests();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].header("authorization"), "Bearer " + tokens[0]);
  EXPECT_EQ(all[1].path, "/v1/auth/refresh");
  EXPECT_EQ(all[2].header("authorization"), "Bearer " + tokens[2]);
  EXPECT_EQ(pending(), 0);
}

TEST_F(SyncPassTest, FirstPassOfANewIdentityStartsItsStatusClean) {
  EXPECT_EQ(pass(), RunOutcome::Synced);
  *status->last_error.lock() = "old trouble";
  sign_in(testing_sync::kOther);
  add_activity(1);
  std::optional<std::pair<std::uint64_t, std::string>> seen;
  service.respond_with("POST", kBatchPath, [&](const RecordedRequest&) {
    seen.emplace(status->last_sync.load(), *status->last_error.lock());
    return FakeResponse::text(500, "");
  });
  EXPECT_EQ(pass(), RunOutcome::Failed);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->first, 0u);
  EXPECT_EQ(seen->second, "");
  EXPECT_EQ(status->epoch.load(), auth->epoch());
}

TEST_F(SyncPassTest, IdentityChangeDuringTheBatchEndsThePassSkipped) {
  add_activity(501);
  service.respond_with("POST", kBatchPath, [&](const RecordedRequest& request) {
    (void)auth->clear(auth->epoch());
    return FakeResponse::json(200, {{"accepted", {{"activity", uuids_of(request.json()["activity"])}}}});
  });
  status->last_sync = 0;
  EXPECT_EQ(pass(), RunOutcome::Skipped);
  EXPECT_EQ(batches().size(), 1u);  // tested again before the next batch
  EXPECT_EQ(status->last_sync.load(), 0u);
}

// Store failures end the pass as failed with "db: ...": a failing keystroke or browser query is
// not an empty list, and rows that cannot be marked are not sent again and again.
TEST_F(SyncPassTest, StoreFailuresFailThePass) {
  struct Case {
    const char* name;
    const char* sql;
    std::string error;
    std::size_t batches;
  };
  const std::vector<Case> cases = {
      {"activity query", "ALTER TABLE activity_sample RENAME TO gone", "db: no such table: activity_sample",
       0},
      {"keystroke query", "ALTER TABLE keystroke_bucket RENAME TO gone",
       "db: no such table: keystroke_bucket", 0},
      {"browser query", "ALTER TABLE browser_visit RENAME TO gone", "db: no such table: browser_visit", 0},
      {"marking",
       "CREATE TRIGGER full BEFORE UPDATE ON activity_sample BEGIN SELECT RAISE(ABORT, 'disk full'); END",
       "db: disk full", 1},
  };
  BatchService backend(service);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    add_activity(600);
    const auto before = batches().size();
    support::SqliteProbe(db_path()).exec(c.sql);
    EXPECT_EQ(pass(), RunOutcome::Failed);
    EXPECT_EQ(last_error(), c.error);
    EXPECT_EQ(batches().size() - before, c.batches);
    support::SqliteProbe probe(db_path());
    if (std::string(c.sql).starts_with("ALTER")) {
      const std::string table = std::string(c.error).substr(std::string("db: no such table: ").size());
      probe.exec("ALTER TABLE gone RENAME TO " + table);
    } else {
      probe.exec("DROP TRIGGER full");
    }
    EXPECT_EQ(pass(), RunOutcome::Synced);
    EXPECT_EQ(pending(), 0);
  }
}

// Service trouble for several passes: the waits grow, and once it recovers every row has been
// stored and marked, each row's acceptance reaching the client exactly once.
TEST_F(SyncPassTest, FlakyServiceLosesAndDuplicatesNothing) {
  BatchService backend(service);
  add_activity(1200);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(db().add_keystrokes(1'700'000'000 + 60 * i, i + 1));
  ASSERT_TRUE(
      db().insert_browser_visit({.ts = 1'700'000'000, .url = "https://example.com", .duration_s = 4}));
  const std::size_t rows = 1200 + 3 + 1;

  backend.fail_next(FakeResponse::text(500, "busy"));
  backend.lose_next_answer();
  backend.fail_next(FakeResponse::dropped());
  backend.answer_next();  // one batch goes through, the next fails: that progress stays
  backend.fail_next(FakeResponse::text(503, ""));
  syncing::UploadLoop loop(ctx());
  std::vector<std::chrono::milliseconds> waits;
  std::vector<RunOutcome> outcomes;
  for (int i = 0; i < 5; ++i) {
    waits.push_back(loop.step());
    outcomes.push_back(loop.last_outcome());
  }

  EXPECT_EQ(outcomes, (std::vector<RunOutcome>{RunOutcome::Failed, RunOutcome::Failed, RunOutcome::Failed,
                                               RunOutcome::Failed, RunOutcome::Synced}));
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{600s, 960s, 960s, 960s, 300s}));
  EXPECT_EQ(pending(), 0);
  EXPECT_EQ(backend.stored(), rows);
  const auto delivered = backend.delivered();
  EXPECT_EQ(delivered.size(), rows);
  for (const auto& [id, times] : delivered) EXPECT_EQ(times, 1) << id;
  EXPECT_EQ(last_error(), "");
}

// A store found damaged comes back at the next opening with the rows that can still be read:
// those already uploaded stay uploaded, the pending ones that survived go once.
TEST_F(SyncPassTest, RowsSalvagedFromADamagedStoreAreNotUploadedAgain) {
  BatchService backend(service);
  add_activity(2000);
  EXPECT_EQ(pass(), RunOutcome::Synced);
  add_activity(1000);
  const auto path = db_path();
  std::map<std::int64_t, std::string> uuid_of;
  {
    support::SqliteProbe probe(path);
    const auto uuids = probe.texts("SELECT client_uuid FROM activity_sample ORDER BY id");
    for (std::size_t i = 0; i < uuids.size(); ++i) uuid_of[static_cast<std::int64_t>(i) + 1] = uuids[i];
  }
  ASSERT_EQ(uuid_of.size(), 3000u);
  // The next start: the store closed, damaged in an uploaded and in a pending stretch, marked.
  captures = std::make_shared<storage::CaptureStore>(dir.path(), auth,
                                                     storage::CaptureStoreOptions{.clock = &clock});
  const auto lost = support::overwrite_leaves(path, "activity_sample", {3, 45});
  ASSERT_TRUE(util::write_file_atomic(storage::StoreHealth::mark_of(path), "integrity check: damaged"));

  testing::internal::CaptureStderr();
  EXPECT_EQ(pass(), RunOutcome::Synced);
  testing::internal::GetCapturedStderr();
  const auto delivered = backend.delivered();
  for (const auto& [id, times] : delivered) EXPECT_EQ(times, 1) << id;
  std::size_t pending_survivors = 0;
  for (std::int64_t id = 2001; id <= 3000; ++id) {
    const bool survived = !lost.contains(id);
    pending_survivors += survived;
    EXPECT_EQ(delivered.contains(uuid_of[id]), survived) << id;
  }
  EXPECT_GT(pending_survivors, 0u);
  EXPECT_LT(pending_survivors, 1000u);
  EXPECT_EQ(delivered.size(), 2000 + pending_survivors);
  EXPECT_EQ(pending(), 0);
}

// Screenshots after the rows: the service already has one, one goes by a granted PUT, one by
// multipart; a file that is gone is set aside and does not hold up the one after it.
TEST_F(SyncPassTest, ScreenshotsTakeEveryUploadPathAndAHopelessOneIsSetAside) {
  confirm_policy();
  const auto known = add_screenshot("known.webp");
  const auto granted = add_screenshot("granted.webp");
  const auto missing = add_screenshot("missing.webp", "");
  const auto posted = add_screenshot("posted.webp");
  const std::string bytes = testing_sync::webp_bytes();
  const std::string prepare = "/v1/sync/screenshots/prepare";
  service.respond_once("POST", prepare, FakeResponse::json(200, {{"accepted", {known}}}));
  service.respond_once("POST", prepare,
                       FakeResponse::json(200, {{"upload_id", "5d1f0c6e-8a3b-4c2d-9e1f-0a2b3c4d5e6f"},
                                                {"url", service.base_url() + "/bucket/object"},
                                                {"headers",
                                                 {{"content-type", "image/webp"},
                                                  {"content-length", std::to_string(bytes.size())},
                                                  {"content-md5", syncing::content_md5(bytes)},
                                                  {"if-none-match", "*"}}}}));
  service.respond_once("PUT", "/bucket/object", FakeResponse::text(200, ""));
  service.respond_once("POST", "/v1/sync/screenshots/complete",
                       FakeResponse::json(200, {{"accepted", {granted}}}));
  service.respond_once("POST", prepare, FakeResponse::text(404, ""));
  service.respond_once("POST", "/v1/sync/screenshots", FakeResponse::json(200, {{"accepted", {posted}}}));

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(pass(), RunOutcome::Synced);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[sync] screenshot cannot be uploaded: invalid screenshot: local file is missing\n"),
            std::string::npos)
      << log;
  std::vector<std::string> trail;
  for (const auto& request : service.requests()) trail.push_back(request.method + " " + request.path);
  EXPECT_EQ(trail, (std::vector<std::string>{"POST " + prepare, "POST " + prepare, "PUT /bucket/object",
                                             "POST /v1/sync/screenshots/complete", "POST " + prepare,
                                             "POST /v1/sync/screenshots"}));
  EXPECT_TRUE(db().pending_screenshots(-1)->empty());
  EXPECT_EQ(pending(), 0);
  support::SqliteProbe probe(db_path());
  EXPECT_EQ(probe.integer("SELECT COUNT(*) FROM screenshot WHERE synced = 1"), 3);
  EXPECT_EQ(probe.integer("SELECT sync_dead FROM screenshot WHERE client_uuid = '" + missing + "'"), 1);
  EXPECT_EQ(service.requests()[0].json()["device_id"],
            syncing::scoped_device_id(testing_sync::kDevice, session(), testing_sync::kTeam));
}

TEST_F(SyncPassTest, ScreenshotsWaitForAFreshPolicyAndStopAtATransientError) {
  BatchService backend(service);
  add_activity(1);
  add_screenshot("a.webp");
  add_screenshot("b.webp");
  confirm_policy();
  clock.advance(121s);
  EXPECT_EQ(pass(), RunOutcome::Synced);  // rows go, screenshots wait
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_EQ(pending(), 2);

  confirm_policy();
  service.respond_once("POST", "/v1/sync/screenshots/prepare", FakeResponse::text(500, ""));
  EXPECT_EQ(pass(), RunOutcome::Failed);
  EXPECT_EQ(last_error(), "screenshot prepare returned HTTP 500");
  EXPECT_EQ(service.requests("POST", "/v1/sync/screenshots/prepare").size(), 1u);  // b waits too
  EXPECT_EQ(status->pending.load(), 2u);
}

}  // namespace
