#include "commands/passthrough_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace commands {
namespace {

TEST(PassthroughPaths, WorkPathsStayUnderTheWorkArea) {
  for (std::string ok :
       {"/v1/work/", "/v1/work/entries/7", "/v1/work/a.b/c", "/v1/work/x%2Fy", "/v1/work/%41"})
    EXPECT_TRUE(check_work_path(ok)) << ok;
  const std::vector<std::string> refused = {"",
                                            "/v1/work",
                                            "/v1/workx/",
                                            "/V1/work/x",
                                            "v1/work/x",
                                            "/v1/work/..",
                                            "/v1/work/a..b",
                                            "/v1/work/%2e%2e/auth",
                                            "/v1/work/.%2E/auth",
                                            "/v1/work/%2E./auth",
                                            "/v1/work/x?y=1",
                                            "/v1/work/x#y",
                                            "/v1/work/.\\./auth",
                                            "/v1/work/..\\auth",
                                            "/v1/work/x y",
                                            "/v1/work/.\t./auth",
                                            "/v1/work/.\n./auth",
                                            "/v1/work/.\r./auth",
                                            std::string("/v1/work/.\0./auth", 17),
                                            "/v1/work/x\x7f"};
  for (const auto& path : refused) EXPECT_EQ(check_work_path(path).error(), "invalid path") << path;
}

TEST(PassthroughPaths, BillingTargetsNeedAPlainBusinessIdAndARelativePath) {
  EXPECT_TRUE(check_billing_target("6F1C2D3E-4b5a-4978-8a6b-5c4d3e2f1a0b", "members/3/rates"));
  EXPECT_TRUE(check_billing_target("b1", "task%20details"));
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"", "rates"},          {"b1#", "rates"},  {"b1?", "rates"}, {"b1/x", "rates"},  {"..", "rates"},
      {"%2e%2e", "rates"},    {"b.1", "rates"},  {"b 1", "rates"}, {"b1\\", "rates"},  {"b1\n", "rates"},
      {"b\xc3\xa9", "rates"}, {"b1", ""},        {"b1", "/rates"}, {"b1", "../auth"},  {"b1", "a/%2E%2e"},
      {"b1", "rates?x=1"},    {"b1", "rates#x"}, {"b1", "..\\x"},  {"b1", "a\\..\\b"}, {"b1", "a b"},
      {"b1", "a\tb"},         {"b1", "a\r\nb"},  {"b1", "a\x01"}};
  for (const auto& [business, path] : refused)
    EXPECT_EQ(check_billing_target(business, path).error(), "invalid path") << business << " " << path;
}

}  // namespace
}  // namespace commands
