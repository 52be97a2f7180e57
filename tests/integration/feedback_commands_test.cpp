#include "integration/signed_in_app.h"

namespace integration {
namespace {

const json kFeedback = {{"kind", "bug"},       {"message", ""},       {"email", "me@x.io"},
                        {"platform", "macos"}, {"version", "1.7.22"}, {"locale", "de"}};
const json kWhere = {{"platform", "macos"}, {"version", "1.7.22"}, {"locale", "pt-BR"}};

json with(json base, const json& more) {
  base.update(more);
  return base;
}

class FeedbackCommands : public SignedInApp {};

TEST_F(FeedbackCommands, SignedOutReadsAnswerLocallyAndFeedbackGoesWithoutBearer) {
  service.respond_once("POST", "/v1/feedback", FakeResponse::json(201, {{"id", 1}}));
  start(std::nullopt);
  EXPECT_EQ(value("feedback_mine"), (json{{"feedback", json::array()}, {"unread", 0}}));
  EXPECT_EQ(value("messages_fetch", kWhere), (json{{"messages", json::array()}}));
  EXPECT_EQ(value("feedback_seen"), nullptr);
  EXPECT_EQ(value("message_event", with(kWhere, {{"id", "m1"}, {"event", "shown"}})), nullptr);
  EXPECT_EQ(error("message_respond", with(kWhere, {{"id", "m1"}, {"answers", json::object()}})),
            "not logged in");
  EXPECT_TRUE(sent().empty());

  EXPECT_EQ(value("feedback_submit", kFeedback), nullptr);
  const auto request = only_request();
  EXPECT_EQ(request.path, "/v1/feedback");
  EXPECT_FALSE(request.header("authorization"));
  EXPECT_EQ(
      request.body,
      R"({"email":"me@x.io","kind":"bug","locale":"de","message":"","platform":"macos","version":"1.7.22"})");
}

TEST_F(FeedbackCommands, FeedbackIsSentOnceWithTheTokenAndNeverRefreshed) {
  service.respond_once("POST", "/v1/feedback", FakeResponse::text(401, ""));
  start();
  EXPECT_EQ(error("feedback_submit", kFeedback), "backend returned 401 Unauthorized");
  EXPECT_EQ(only_request().header("authorization"), "Bearer a0");
  EXPECT_NE(value("current_session"), nullptr);
}

TEST_F(FeedbackCommands, RepliesAndMessagesArePassedThrough) {
  const json mine = {{"feedback", {{{"id", 3}, {"unread", true}}}}, {"unread", 1}};
  service.respond_once("GET", "/v1/feedback/mine", FakeResponse::json(200, mine));
  service.respond_once("GET", "/v1/feedback/mine", FakeResponse::text(204, ""));
  service.respond_once("POST", "/v1/feedback/mine/seen", FakeResponse::text(204, ""));
  service.respond_once("GET", "/v1/messages", FakeResponse::json(200, {{"messages", {{{"id", "m1"}}}}}));
  start();
  EXPECT_EQ(value("feedback_mine"), mine);
  EXPECT_EQ(error("feedback_mine"),
            "error decoding response body for url (" + service.base_url() + "/v1/feedback/mine)");
  EXPECT_EQ(value("feedback_seen"), nullptr);
  EXPECT_EQ(value("messages_fetch", kWhere), (json{{"messages", {{{"id", "m1"}}}}}));
  auto all = sent();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].body, "");
  EXPECT_EQ(all[3].raw_query, "platform=macos&version=1.7.22&locale=pt-BR");
}

TEST_F(FeedbackCommands, MessageEventsAndResponsesPostTheirBodies) {
  service.respond_always("POST", support::PathMatch::prefix("/v1/messages/"),
                         FakeResponse::text(200, "not json"));
  start();
  EXPECT_EQ(value("message_event", with(kWhere, {{"id", "whatsnew-1.7.22"}, {"event", "shown"}})), nullptr);
  EXPECT_EQ(value("message_respond", with(kWhere, {{"id", "a/b?c"}, {"answers", json::object()}})), nullptr);
  EXPECT_EQ(value("message_respond", with(kWhere, {{"id", "q1"}, {"answers", nullptr}})), nullptr);
  auto all = sent();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].raw_path, "/v1/messages/whatsnew-1.7.22/events");
  EXPECT_EQ(all[0].body, R"({"event":"shown","locale":"pt-BR","platform":"macos","version":"1.7.22"})");
  EXPECT_EQ(all[1].raw_path, "/v1/messages/a%2Fb%3Fc/response");
  EXPECT_EQ(all[1].body, R"({"answers":{},"locale":"pt-BR","platform":"macos","version":"1.7.22"})");
  EXPECT_EQ(all[2].body, R"({"answers":null,"locale":"pt-BR","platform":"macos","version":"1.7.22"})");

  for (const char* id : {"", ".", ".."}) {
    EXPECT_EQ(error("message_event", with(kWhere, {{"id", id}, {"event", "shown"}})), "invalid message ID");
    EXPECT_EQ(error("message_respond", with(kWhere, {{"id", id}, {"answers", 1}})), "invalid message ID");
  }
  EXPECT_EQ(sent().size(), 3u);
}

}  // namespace
}  // namespace integration
