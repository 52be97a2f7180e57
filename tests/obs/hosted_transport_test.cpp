#include "obs/hosted_transport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "obs/background_transport.h"
#include "obs/client.h"
#include "obs/telemetry.h"

namespace {

// Records what reaches it; can hold the first send until released.
class RecordingTransport final : public obs::Transport {
 public:
  explicit RecordingTransport(bool hold_first = false) : holding_(hold_first) {}

  void send_envelope(obs::Envelope envelope) override {
    std::unique_lock lock(mutex_);
    sent_.push_back(std::move(envelope));
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_; });
  }
  bool flush(std::chrono::milliseconds) override { return true; }
  bool shutdown(std::chrono::milliseconds) override { return true; }

  void wait_until_sending() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  std::vector<obs::Envelope> sent() {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_;
  bool entered_ = false;
  std::vector<obs::Envelope> sent_;
};

std::vector<std::string> item_types(const obs::Envelope& envelope) {
  std::vector<std::string> types;
  for (const auto& item : envelope.items) types.push_back(item.type);
  return types;
}

struct TelemetryOn : ::testing::Test {
  TelemetryOn() { obs::TELEMETRY_ALLOWED = true; }
  ~TelemetryOn() override { obs::TELEMETRY_ALLOWED = false; }
};

}  // namespace

TEST_F(TelemetryOn, HostedTransportPassesOnlyErrorEvents) {
  struct Case {
    std::vector<std::string> types;
    bool telemetry;
    std::vector<std::vector<std::string>> expected;
  };
  const Case cases[] = {
      {{"session", "event"}, true, {{"event"}}},
      {{"session"}, true, {}},
      {{"sessions", "transaction", "attachment", "check_in", "raw"}, true, {}},
      {{"event"}, false, {}},
  };
  for (const auto& c : cases) {
    auto inner = std::make_shared<RecordingTransport>();
    obs::HostedTransport hosted(inner);
    obs::Envelope envelope;
    for (const auto& type : c.types) envelope.items.push_back({type, "{}"});
    obs::TELEMETRY_ALLOWED = c.telemetry;
    hosted.send_envelope(envelope);
    std::vector<std::vector<std::string>> got;
    for (const auto& sent : inner->sent()) got.push_back(item_types(sent));
    EXPECT_EQ(got, c.expected) << c.types.size() << " items, telemetry " << c.telemetry;
  }
}

TEST_F(TelemetryOn, ReportCapturedBeforeSignOutIsNotSentAfterIt) {
  auto inner = std::make_shared<RecordingTransport>(/*hold_first=*/true);
  auto transport = std::make_shared<obs::BackgroundTransport>(std::make_shared<obs::HostedTransport>(inner));
  obs::Client client({.dsn = *obs::parse_dsn("http://key@127.0.0.1:9/42"), .transport = transport});

  ASSERT_TRUE(client.capture_message("first", obs::Level::error));
  inner->wait_until_sending();  // the sender is busy with the first report
  ASSERT_TRUE(client.capture_message("second", obs::Level::error));  // queued while telemetry is on
  obs::TELEMETRY_ALLOWED = false;                                    // then the user signs out
  inner->release();
  EXPECT_TRUE(client.flush(std::chrono::seconds(20)));
  ASSERT_EQ(inner->sent().size(), 1u);
  EXPECT_NE(inner->sent()[0].items[0].payload.find("first"), std::string::npos);

  EXPECT_FALSE(client.capture_message("third", obs::Level::error)) << "dropped at capture while off";
}
