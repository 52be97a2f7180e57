#include "sync/records/batch_records.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace records;
using namespace std::string_literals;

// Every row field by name in its order, an absent value as null, hostile text escaped or replaced.
TEST(BatchRecords, BodyWritesEveryRowFieldInOrder) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // Each pending row: the stored row, then client_uuid and updated_at.
  BatchReq batch{.device_id = "d",
                 .device_label = "Laptop \"1\"",
                 .activity = {{{1, "Térm,\n\0x"s, std::nullopt, std::nullopt, 0}, "a1", 2},
                              {{-1, "", "tab\t\xff", kMax, 60}, "a2", kMax}},
                 .keystrokes = {{{60, 12}, "k1", 3}},
                 .browser = {{{5, "https://e.test/?a=\"b\"", std::nullopt, "chrome", 3}, "b1", 4},
                             {{6, "", "\u2028", std::nullopt, 0}, "b2", 0}}};
  EXPECT_EQ(
      encode_batch(batch),
      R"({"device_id":"d","device_label":"Laptop \"1\"",)"
      R"("activity":[{"client_uuid":"a1","ts":1,"app_name":"Térm,\n\u0000x","window_title":null,"pid":null,)"
      R"("duration_s":0,"updated_at":2},{"client_uuid":"a2","ts":-1,"app_name":"","window_title":"tab\t)"
      "\xef\xbf\xbd"
      R"(","pid":9223372036854775807,"duration_s":60,"updated_at":9223372036854775807}],)"
      R"("keystrokes":[{"client_uuid":"k1","ts_bucket":60,"count":12,"updated_at":3}],)"
      R"("browser":[{"client_uuid":"b1","ts":5,"url":"https://e.test/?a=\"b\"","page_title":null,)"
      R"("browser":"chrome","duration_s":3,"updated_at":4},{"client_uuid":"b2","ts":6,"url":"",)"
      "\"page_title\":\"\u2028\",\"browser\":null,\"duration_s\":0,\"updated_at\":0}]}");
}

}  // namespace
