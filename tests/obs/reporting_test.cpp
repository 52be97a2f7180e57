#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

#include "build_config.h"
#include "envelope_server.h"
#include "obs/background_transport.h"
#include "obs/client.h"
#include "obs/hub.h"
#include "obs/init.h"
#include "obs/report.h"
#include "obs/telemetry.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

using obs_test::event_of;

namespace {

struct Reporting : ::testing::Test {
  Reporting() { obs::TELEMETRY_ALLOWED = true; }
  ~Reporting() override { obs::TELEMETRY_ALLOWED = false; }

  obs_test::EnvelopeServer server;
  std::optional<obs::ReportingHandle> handle = obs::start_reporting({.dsn = server.dsn()});
};

}  // namespace

TEST_F(Reporting, CaptureMessageSendsOneEnvelopeWithItsOwnTagAndExtras) {
  ASSERT_TRUE(handle);
  obs::capture_message("screenshot.write", {{"path", "/tmp/x.webp"}, {"bytes", "12"}}, "write failed");
  obs::capture_message("extension", {}, "bad report");
  auto received = server.wait_for(2);
  ASSERT_EQ(received.size(), 2u);

  const auto& first = received[0];
  EXPECT_EQ(first.path, "/api/42/envelope/");
  EXPECT_EQ(first.auth, "Sentry sentry_version=7, sentry_key=key, sentry_client=korvane-native/1.7.10");
  EXPECT_EQ(first.content_type, "application/x-sentry-envelope");
  auto envelope = obs::parse_envelope(first.body);
  ASSERT_TRUE(envelope) << envelope.error();
  EXPECT_EQ(envelope->header["dsn"], server.dsn());
  EXPECT_TRUE(std::regex_match(envelope->header["sent_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  auto event = event_of(first.body);
  ASSERT_TRUE(event.is_object()) << first.body;
  EXPECT_EQ(event["event_id"], envelope->header["event_id"]);
  EXPECT_TRUE(std::regex_match(event["event_id"].get<std::string>(), std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(event["message"]["formatted"], "write failed");
  EXPECT_EQ(event["level"], "error");
  EXPECT_EQ(event["release"], "korvane@1.7.10");
  EXPECT_EQ(event["environment"], "production");
  EXPECT_EQ(event["tags"], nlohmann::json({{"source", "screenshot.write"}}));
  EXPECT_EQ(event["extra"], nlohmann::json({{"path", "/tmp/x.webp"}, {"bytes", "12"}}));

  auto second = event_of(received[1].body);
  EXPECT_EQ(second["tags"], nlohmann::json({{"source", "extension"}}));
  EXPECT_FALSE(second.contains("extra")) << "extras of the first report leaked";
}

TEST_F(Reporting, CaptureErrorSendsTheErrorValue) {
  obs::capture_error("DbError", "unable to open database file");
  auto received = server.wait_for(1);
  ASSERT_EQ(received.size(), 1u);
  auto event = event_of(received[0].body);
  EXPECT_EQ(event["level"], "error");
  EXPECT_EQ(event["exception"]["values"][0],
            nlohmann::json({{"type", "DbError"}, {"value", "unable to open database file"}}));
}

TEST_F(Reporting, LogAddsBreadcrumbsOnlyWhileTelemetryIsAllowed) {
  obs::TELEMETRY_ALLOWED = false;
  obs::log(obs::Level::info, "sync", "before sign-in");
  obs::TELEMETRY_ALLOWED = true;
  obs::log(obs::Level::warning, "storage", "secret /home/someone/path");
  handle->client().capture_message("one", obs::Level::error);
  for (int i = 0; i < 105; ++i) obs::log(obs::Level::info, "tracker", "tick");
  handle->client().capture_message("two", obs::Level::error);

  auto received = server.wait_for(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].body.find("secret"), std::string::npos) << "a breadcrumb carried the message";
  auto crumbs = event_of(received[0].body)["breadcrumbs"]["values"];
  ASSERT_EQ(crumbs.size(), 1u);
  EXPECT_EQ(crumbs[0]["type"], "default");
  EXPECT_EQ(crumbs[0]["category"], "storage");
  EXPECT_EQ(crumbs[0]["level"], "warning");
  EXPECT_FALSE(crumbs[0].contains("message"));
  EXPECT_FALSE(crumbs[0].contains("data"));

  auto kept = event_of(received[1].body)["breadcrumbs"]["values"];
  ASSERT_EQ(kept.size(), 100u);
  EXPECT_EQ(kept[0]["category"], "tracker") << "the oldest fell out first";
}

TEST_F(Reporting, NeverSendsUserOrRequestData) {
  handle->client().scope().set_user({{"id", "u1"}, {"email", "a@example.com"}, {"ip_address", "10.1.2.3"}});
  obs::Event event;
  event.message = "with personal data";
  event.request = nlohmann::json{{"url", "https://example.com/?token=1"}};
  ASSERT_TRUE(handle->client().capture_event(event));

  auto received = server.wait_for(1);
  ASSERT_EQ(received.size(), 1u);
  auto payload = event_of(received[0].body);
  EXPECT_FALSE(payload.contains("user"));
  EXPECT_FALSE(payload.contains("request"));
  EXPECT_EQ(received[0].body.find("a@example.com"), std::string::npos);

  obs::TELEMETRY_ALLOWED = false;
  EXPECT_FALSE(handle->client().capture_message("while off", obs::Level::error));
  handle.reset();  // flushes and closes
  EXPECT_EQ(server.received().size(), 1u);
}

TEST(ReportingInit, StartsOnlyForTheHostedBackend) {
  obs_test::EnvelopeServer server;
  support::TempDir data;
  support::ScopedEnv data_home("XDG_DATA_HOME", data.path().string());
  {
    support::ScopedEnv backend("KORVANE_BACKEND_URL", std::nullopt);
    EXPECT_FALSE(obs::init());
  }
  support::ScopedEnv backend("KORVANE_BACKEND_URL", std::string(build_config::kProductionBackendUrl) + "/");
  {
    support::ScopedEnv dsn("KORVANE_SENTRY_DSN", "not a dsn");
    EXPECT_FALSE(obs::init()) << "an invalid address leaves reporting off";
  }
  support::ScopedEnv dsn("KORVANE_SENTRY_DSN", server.dsn());
  auto handle = obs::init();
  ASSERT_TRUE(handle);
  obs::TELEMETRY_ALLOWED = true;
  obs::capture_message("extension", {}, "hello");
  EXPECT_EQ(server.wait_for(1).size(), 1u);
  obs::TELEMETRY_ALLOWED = false;
  EXPECT_TRUE(std::filesystem::is_directory(data.path() / "com.halvoric.vemtotracking" / "crash-reports"));
}

// Death tests fork: the parent must run no other thread at that moment (a server's worker could
// hold the allocator's lock in the child), so servers start only after the child has died.
TEST(ReportingDeathTest, FatalSignalIsSpooledAndSentAtTheNextStart) {
  GTEST_FLAG_SET(death_test_style, "fast");
  support::TempDir spool;
  EXPECT_EXIT(
      {
        obs::TELEMETRY_ALLOWED = true;
        auto handle = obs::start_reporting({.dsn = "http://key@127.0.0.1:9/42", .spool_dir = spool.path()});
        std::raise(SIGILL);
      },
      ::testing::KilledBySignal(SIGILL), "");
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(spool.path())) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  auto spooled = event_of(*util::read_file(files[0]));
  EXPECT_EQ(spooled["level"], "fatal");
  EXPECT_EQ(spooled["message"]["formatted"], "fatal signal SIGILL");
  EXPECT_EQ(spooled["release"], "korvane@1.7.10");

  // Nothing leaves before telemetry is allowed in the new run.
  obs_test::EnvelopeServer server;
  auto handle = obs::start_reporting({.dsn = server.dsn(), .spool_dir = spool.path()});
  // The sender looks every second: a report that ignored the telemetry flag would be out by now.
  EXPECT_TRUE(server.wait_for(1, std::chrono::seconds(4)).empty());
  obs::TELEMETRY_ALLOWED = true;
  auto received = server.wait_for(1);
  obs::TELEMETRY_ALLOWED = false;
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(event_of(received[0].body)["message"]["formatted"], "fatal signal SIGILL");
  handle.reset();
  EXPECT_TRUE(std::filesystem::is_empty(spool.path()));
}

namespace {

// Appends each envelope to a file, so the dying child leaves its report behind.
class FileTransport final : public obs::Transport {
 public:
  explicit FileTransport(std::filesystem::path path) : path_(std::move(path)) {}
  void send_envelope(obs::Envelope envelope) override {
    std::ofstream(path_, std::ios::app) << obs::serialize(envelope);
  }
  bool flush(std::chrono::milliseconds) override { return true; }
  bool shutdown(std::chrono::milliseconds) override { return true; }

 private:
  std::filesystem::path path_;
};

}  // namespace

TEST(ReportingDeathTest, UnhandledExceptionInAThreadIsSentBeforeAbort) {
  GTEST_FLAG_SET(death_test_style, "fast");
  support::TempDir dir;
  auto sent = dir.path() / "sent";
  auto spool = dir.path() / "spool";
  EXPECT_DEATH(
      {
        obs::TELEMETRY_ALLOWED = true;
        // The report goes through the sending thread: the handler must flush it before aborting.
        auto transport = std::make_shared<obs::BackgroundTransport>(std::make_shared<FileTransport>(sent));
        auto handle = obs::start_reporting(
            {.dsn = "http://key@127.0.0.1:9/42", .spool_dir = spool, .transport = transport});
        std::thread([] { throw std::runtime_error("boom"); }).join();
      },
      "");
  auto text = util::read_file(sent);
  ASSERT_TRUE(text) << text.error();
  auto event = event_of(*text);
  EXPECT_EQ(event["level"], "fatal");
  EXPECT_EQ(event["exception"]["values"][0]["type"], "std::runtime_error");
  EXPECT_EQ(event["exception"]["values"][0]["value"], "boom");
  EXPECT_TRUE(std::filesystem::is_empty(spool)) << "the abort that follows is not reported twice";
}

namespace {

// Logs while it shuts down, as a transport reporting a failed last send would.
class LoggingOnShutdownTransport final : public obs::Transport {
 public:
  void send_envelope(obs::Envelope) override {}
  bool flush(std::chrono::milliseconds) override { return true; }
  bool shutdown(std::chrono::milliseconds) override {
    obs::log(obs::Level::warning, "reporting", "closing");
    return true;
  }
};

}  // namespace

TEST(ReportingHub, UnbindingTheLastOwnerClosesTheClientOutsideTheHubLock) {
  obs::TELEMETRY_ALLOWED = true;  // so the log line asks the hub for the client
  auto dsn = obs::parse_dsn("http://key@127.0.0.1:9/42");
  ASSERT_TRUE(dsn);
  obs::bind_client(std::make_shared<obs::Client>(
      obs::ClientOptions{.dsn = *dsn, .transport = std::make_shared<LoggingOnShutdownTransport>()}));
  obs::bind_client(nullptr);  // deadlocked when the client closed under the hub's lock
  obs::TELEMETRY_ALLOWED = false;
  EXPECT_FALSE(obs::current_client());
}
