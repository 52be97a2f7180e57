#include "obs/envelope.h"

#include <gtest/gtest.h>

TEST(Envelope, SerialisesWithItemLengthsAndParsesBack) {
  obs::Envelope envelope;
  envelope.header = {{"event_id", "abc"}};
  envelope.items = {{"event", "{\"a\":\"line\\nbreak\"}"}, {"session", "{}"}};
  auto text = obs::serialize(envelope);
  EXPECT_EQ(text,
            "{\"event_id\":\"abc\"}\n"
            "{\"length\":19,\"type\":\"event\"}\n{\"a\":\"line\\nbreak\"}\n"
            "{\"length\":2,\"type\":\"session\"}\n{}\n");
  auto back = obs::parse_envelope(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->header, envelope.header);
  ASSERT_EQ(back->items.size(), 2u);
  EXPECT_EQ(back->items[0].payload, envelope.items[0].payload);
  EXPECT_EQ(back->items[1].type, "session");

  EXPECT_FALSE(obs::parse_envelope("{}\n{\"type\":\"event\",\"length\":99}\n{}"));
  EXPECT_FALSE(obs::parse_envelope("not json"));
}

TEST(Envelope, SentAtIsRfc3339Utc) {
  EXPECT_EQ(obs::rfc3339_utc(1'700'000'000'123), "2023-11-14T22:13:20.123Z");
}
