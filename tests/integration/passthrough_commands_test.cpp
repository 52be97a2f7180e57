#include "integration/signed_in_app.h"

namespace integration {
namespace {

class Passthrough : public SignedInApp {};

TEST_F(Passthrough, WorkRequestForwardsMethodPathQueryAndBody) {
  service.respond_once("PATCH", "/v1/work/entries/7", FakeResponse::text(200, R"({"z":1,"a":[true]})"));
  service.respond_once("GET", "/v1/work/", FakeResponse::text(200, "[1,2]"));
  service.respond_once("DELETE", "/v1/work/tasks/1", FakeResponse::text(200, "null"));
  start();

  const json body = {{"started_at", "2026-01-01T09:00:00Z"}, {"day", "2026-01-01"}};
  EXPECT_EQ(value("work_request", {{"method", "PATCH"},
                                   {"path", "/v1/work/entries/7"},
                                   {"query", {{"b", "x y"}, {"a", "1&2"}}},
                                   {"body", body}})
                .dump(),
            R"({"z":1,"a":[true]})");
  EXPECT_EQ(value("work_request", {{"method", "GET"}, {"path", "/v1/work/"}, {"query", nullptr}}),
            json({1, 2}));
  EXPECT_EQ(
      value(
          "work_request",
          {{"method", "DELETE"}, {"path", "/v1/work/tasks/1"}, {"query", json::object()}, {"body", nullptr}}),
      nullptr);

  auto all = sent();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].raw_query, "a=1%262&b=x+y");
  EXPECT_EQ(all[0].body, body.dump());
  EXPECT_EQ(all[0].header("content-type"), "application/json");
  EXPECT_EQ(all[0].header("authorization"), "Bearer a0");
  for (std::size_t i : {1u, 2u}) {
    EXPECT_EQ(all[i].raw_query, "");
    EXPECT_EQ(all[i].body, "");
    EXPECT_FALSE(all[i].header("content-type"));
  }
}

TEST_F(Passthrough, BillingRequestBuildsThePathInsideTheBusinessArea) {
  service.respond_once("PUT", "/v1/businesses/biz-1/billing/rates/42",
                       FakeResponse::json(200, {{"ok", true}}));
  start();
  EXPECT_EQ(
      value("billing_request",
            {{"businessId", "biz-1"}, {"method", "PUT"}, {"path", "rates/42"}, {"body", {{"rate", 10}}}}),
      (json{{"ok", true}}));
  EXPECT_EQ(only_request().body, R"({"rate":10})");
}

TEST_F(Passthrough, PathsOutsideTheAreaAndUnknownMethodsSendNothing) {
  start();
  struct Case {
    std::string cmd;
    json args;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"work_request", {{"method", "GET"}, {"path", "/v1/work"}}, "invalid path"},
      {"work_request", {{"method", "GET"}, {"path", "/v1/workers/x"}}, "invalid path"},
      {"work_request", {{"method", "GET"}, {"path", "/V1/work/x"}}, "invalid path"},
      {"work_request", {{"method", "GET"}, {"path", "/v1/work/a..b"}}, "invalid path"},
      {"work_request", {{"method", "GET"}, {"path", "/v1/work/%2e%2E/auth"}}, "invalid path"},
      {"work_request", {{"method", "GET"}, {"path", "/v1/work/x?admin=1"}}, "invalid path"},
      {"work_request", {{"method", "GET"}, {"path", "/v1/work/.\\./auth"}}, "invalid path"},
      {"work_request", {{"method", "GET"}, {"path", "/v1/work/.\t./auth"}}, "invalid path"},
      {"work_request", {{"method", "get"}, {"path", "/v1/work"}}, "invalid path"},
      {"work_request", {{"method", "get"}, {"path", "/v1/work/x"}}, "invalid method"},
      {"work_request", {{"method", "OPTIONS"}, {"path", "/v1/work/x"}}, "invalid method"},
      {"billing_request", {{"businessId", "b1"}, {"method", "PATCH"}, {"path", "rates"}}, "invalid method"},
      {"billing_request", {{"businessId", ""}, {"method", "GET"}, {"path", "rates"}}, "invalid path"},
      {"billing_request", {{"businessId", "b1/x"}, {"method", "GET"}, {"path", "rates"}}, "invalid path"},
      {"billing_request", {{"businessId", "b1#"}, {"method", "DELETE"}, {"path", "rates"}}, "invalid path"},
      {"billing_request", {{"businessId", "b1"}, {"method", "GET"}, {"path", ""}}, "invalid path"},
      {"billing_request", {{"businessId", "b1"}, {"method", "GET"}, {"path", "/rates"}}, "invalid path"},
      {"billing_request",
       {{"businessId", "b1"}, {"method", "GET"}, {"path", "x/%2e./members"}},
       "invalid path"},
      {"billing_request", {{"businessId", "b1"}, {"method", "PATCH"}, {"path", "#x"}}, "invalid path"},
  };
  for (const auto& c : cases) EXPECT_EQ(error(c.cmd, c.args), c.text) << c.args.dump();
  EXPECT_EQ(
      error("work_request", {{"path", "/v1/work/x"}}),
      "invalid args `method` for command `work_request`: command work_request missing required key method");
  EXPECT_TRUE(sent().empty());
}

// The service carried out a request it answered without a body: that is a success with no value.
TEST_F(Passthrough, AnEmptySuccessIsNullAndANonJsonOneADecodingError) {
  service.respond_once("DELETE", "/v1/work/entries/7", FakeResponse::text(204, ""));
  service.respond_once("DELETE", "/v1/businesses/b1/billing/rates/r1", FakeResponse::text(204, ""));
  service.respond_once("GET", "/v1/work/invoices", FakeResponse::text(200, "<html>"));
  start();
  EXPECT_EQ(value("work_request", {{"method", "DELETE"}, {"path", "/v1/work/entries/7"}}), nullptr);
  EXPECT_EQ(value("billing_request", {{"businessId", "b1"}, {"method", "DELETE"}, {"path", "rates/r1"}}),
            nullptr);
  EXPECT_EQ(
      error("work_request", {{"method", "GET"}, {"path", "/v1/work/invoices"}, {"query", {{"p", "2"}}}}),
      "error decoding response body for url (" + service.base_url() + "/v1/work/invoices?p=2)");
}

TEST_F(Passthrough, SignedOutCallsSendNothing) {
  start(std::nullopt);
  EXPECT_EQ(error("work_request", {{"method", "GET"}, {"path", "/v1/work/context"}}), "not logged in");
  EXPECT_EQ(error("billing_request", {{"businessId", "b1"}, {"method", "GET"}, {"path", "settings"}}),
            "not logged in");
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace integration
