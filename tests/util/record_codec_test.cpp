#include "util/record_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using util::record::decode;
using util::record::decode_into;
using util::record::encode;
using util::record::field;
using util::record::kDefault;
using util::record::kOmitWhenAbsent;

struct Inner {
  std::string name;
  std::optional<std::int64_t> size;  // absent when missing, but needed in the array form

  bool operator==(const Inner&) const = default;
  static constexpr std::string_view record_name = "Inner";
  static constexpr auto record_fields() {
    return std::tuple{field("name", &Inner::name), field("size", &Inner::size)};
  }
};

struct Sample {
  std::int64_t id = 0;
  std::string label = "none";
  std::optional<bool> flag;
  std::vector<Inner> items;
  std::uint32_t small = 0;
  double ratio = 0;

  bool operator==(const Sample&) const = default;
  static constexpr std::string_view record_name = "Sample";
  static constexpr auto record_fields() {
    return std::tuple{field("id", &Sample::id),
                      field("label", &Sample::label, kDefault),
                      field("flag", &Sample::flag, kDefault | kOmitWhenAbsent),
                      field("items", &Sample::items, kDefault),
                      field("small", &Sample::small, kDefault),
                      field("ratio", &Sample::ratio, kDefault)};
  }
};

struct WithMap {
  util::record::Entries<std::string> headers;
  static constexpr std::string_view record_name = "WithMap";
  static constexpr auto record_fields() { return std::tuple{field("headers", &WithMap::headers)}; }
};

// The decoder's message without its position, or "ok".
template <class T = Sample>
std::string message_of(std::string_view text) {
  T value{};
  auto error = decode_into(text, value);
  return error ? error->message : "ok";
}

TEST(RecordCodec, ReadsObjectKeysInAnyOrderAndSkipsUnknownOnes) {
  auto sample = decode<Sample>(
      R"( { "small": 7, "other": {"deep": [1, {"x": null}], "s": "\u00e9"}, "id": -3,
            "items": [{"name": "a", "size": 2, "extra": true}, {"name": "b"}], "ratio": 2 } )");
  ASSERT_TRUE(sample) << sample.error();
  EXPECT_EQ(sample->id, -3);
  EXPECT_EQ(sample->label, "none");  // declared default kept
  EXPECT_EQ(sample->flag, std::nullopt);
  EXPECT_EQ(sample->items, (std::vector<Inner>{{"a", 2}, {"b", std::nullopt}}));
  EXPECT_EQ(sample->small, 7u);
  EXPECT_EQ(sample->ratio, 2.0);
}

TEST(RecordCodec, KeysAreComparedExactly) {
  EXPECT_EQ(message_of(R"({"ID": 1})"), "missing field `id`");
  EXPECT_EQ(message_of(R"({"id ": 1})"), "missing field `id`");
  EXPECT_EQ(message_of(R"({"i\u0064": 1})"), "ok");  // escapes decode to the same key
}

TEST(RecordCodec, RefusesBadRecordsWithTheDecodersWords) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "missing field `id`"},
      {R"({"label": "x"})", "missing field `id`"},
      {R"({"id": 1, "id": 2})", "duplicate field `id`"},
      {R"({"id": 1, "other": 1, "other": 2})", "ok"},  // unknown keys are not checked for repeats
      {R"({"id": "1"})", R"(invalid type: string "1", expected i64)"},
      {R"({"id": "a\"b\n"})", R"(invalid type: string "a\"b\n", expected i64)"},
      {R"({"id": 1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"id": 1e3})", "invalid type: floating point `1000.0`, expected i64"},
      {R"({"id": 1.0})", "invalid type: floating point `1.0`, expected i64"},
      {R"({"id": 9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"id": -9223372036854775809})",
       "invalid type: floating point `-9.223372036854776e18`, expected i64"},
      {R"({"id": 100000000000000000000})", "invalid type: floating point `1e20`, expected i64"},
      {R"({"id": null})", "invalid type: null, expected i64"},
      {R"({"id": true})", "invalid type: boolean `true`, expected i64"},
      {R"({"id": []})", "invalid type: sequence, expected i64"},
      {R"({"id": 1, "label": null})", "invalid type: null, expected a string"},
      {R"({"id": 1, "label": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"id": 1, "flag": 0})", "invalid type: integer `0`, expected a boolean"},
      {R"({"id": 1, "small": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"id": 1, "small": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"id": 1, "ratio": "1"})", R"(invalid type: string "1", expected f64)"},
      {R"({"id": 1, "items": null})", "invalid type: null, expected a sequence"},
      {R"({"id": 1, "items": {}})", "invalid type: map, expected a sequence"},
      {R"({"id": 1, "items": [5]})", "invalid type: integer `5`, expected struct Inner"},
      {R"({"id": 1, "items": [{"size": 1}]})", "missing field `name`"},
      {R"({"id": 1, "items": [{"name": "a", "size": 1.5}]})",
       "invalid type: floating point `1.5`, expected i64"},
      {R"("x")", R"(invalid type: string "x", expected struct Sample)"},
      {R"(null)", "invalid type: null, expected struct Sample"},
      {R"(-5)", "invalid type: integer `-5`, expected struct Sample"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(message_of(text), expected) << text;
}

TEST(RecordCodec, RefusesMalformedJson) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "EOF while parsing a value"},
      {"  ", "EOF while parsing a value"},
      {R"({"id": 1} x)", "trailing characters"},
      {R"({"id": 1}{})", "trailing characters"},
      {R"({"id": 1,})", "trailing comma"},
      {R"({"id": 1, "items": [{"name": "a"},]})", "trailing comma"},
      {R"({"id" 1})", "expected `:`"},
      {R"({"id": 1 "x": 2})", "expected `,` or `}`"},
      {R"({"id": 1, "x": [1 2]})", "expected `,` or `]`"},
      {R"({1: 2})", "key must be a string"},
      {R"({"id": 01})", "invalid number"},
      {R"({"id": -})", "invalid number"},
      {R"({"id": 1, "x": 1.})", "invalid number"},
      {R"({"id": 1, "x": 1e+})", "invalid number"},
      {R"({"id": 1, "x": .5})", "expected value"},
      {R"({"id": 1, "x": 1e999})", "number out of range"},
      {R"({"id": 1, "x": 1e-999})", "ok"},
      {R"({"id": 1, "x": tru})", "expected ident"},
      {R"({"id": 1, "x": nul)", "EOF while parsing a value"},
      {R"({"id": 1, "x": 'a'})", "expected value"},
      {R"({"id": 1, "x": "\x"})", "invalid escape"},
      {R"({"id": 1, "x": "\u12G4"})", "invalid escape"},
      {R"({"id": 1, "x": "\udc00"})", "lone leading surrogate in hex escape"},
      {R"({"id": 1, "x": "\ud800"})", "unexpected end of hex escape"},
      {R"({"id": 1, "x": "\ud800\u0041"})", "lone leading surrogate in hex escape"},
      {R"({"id": 1, "x": "\ud83d\ude00"})", "ok"},
      {"{\"id\": 1, \"x\": \"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string"},
      {"{\"id\": 1, \"x\": \"\xff\"}", "invalid unicode code point"},
      {"{\"id\": 1, \"x\": \"\xc0\xaf\"}", "invalid unicode code point"},      // overlong
      {"{\"id\": 1, \"x\": \"\xed\xa0\x80\"}", "invalid unicode code point"},  // encoded surrogate
      {"{\"id\": 1, \"x\": \"\xe2\x82\xac\"}", "ok"},
      {R"({"id": 1, "x": "abc)", "EOF while parsing a string"},
      {R"({"id": 1)", "EOF while parsing an object"},
      {R"({"id": 1, "x": [1,)", "EOF while parsing a value"},
      {R"({"id": 1, "x": [1)", "EOF while parsing a list"},
      {R"({"id": 1, "x":)", "EOF while parsing a value"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(message_of(text), expected) << text;
  // A NUL byte is a control character in a string and never mistaken for the end of the text.
  EXPECT_EQ(message_of(std::string_view("{\"id\": 1, \"x\": \"a\0b\"}", 21)),
            "control character (\\u0000-\\u001F) found while parsing a string");
  EXPECT_EQ(message_of(std::string_view("{\"id\": 1}\0", 10)), "trailing characters");
}

TEST(RecordCodec, ErrorTextCarriesLineAndColumn) {
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "missing field `id` at line 1 column 2"},
      {R"({"id":1,"id":2})", "duplicate field `id` at line 1 column 12"},
      {R"({"id":"x"})", R"(invalid type: string "x", expected i64 at line 1 column 9)"},
      {"{\n  \"id\": true\n}", "invalid type: boolean `true`, expected i64 at line 2 column 12"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"id":1} x)", "trailing characters at line 1 column 10"},
      {"[]", "invalid length 0, expected struct Sample with 6 elements at line 1 column 2"},
  };
  for (const auto& [text, expected] : cases) {
    auto result = decode<Sample>(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error(), expected);
  }
}

TEST(RecordCodec, ReadsArrayFormInFieldOrder) {
  auto full = decode<Sample>(R"([7, "a", null, [["n", null], ["m", 4]], 3, 0.5])");
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(*full, (Sample{7, "a", std::nullopt, {{"n", std::nullopt}, {"m", 4}}, 3, 0.5}));

  auto shortest = decode<Sample>("[7]");
  ASSERT_TRUE(shortest) << shortest.error();
  EXPECT_EQ(*shortest, (Sample{.id = 7}));

  EXPECT_EQ(message_of(R"([7, "a", null, [], 3, 0.5, 1])"), "trailing characters");
  EXPECT_EQ(message_of(R"([7, "a", null, [], 3, 0.5,])"), "trailing comma");
  // An optional field without a declared default still needs its place in the array.
  EXPECT_EQ(message_of<Inner>(R"(["n"])"), "invalid length 1, expected struct Inner with 2 elements");
  EXPECT_EQ(message_of<Inner>(R"([])"), "invalid length 0, expected struct Inner with 2 elements");
  EXPECT_EQ(message_of(R"(["7"])"), R"(invalid type: string "7", expected i64)");
}

TEST(RecordCodec, NullMeansAbsentOnlyForOptionalFields) {
  auto with_null = decode<Sample>(R"({"id": 1, "flag": null, "items": [{"name": "a", "size": null}]})");
  ASSERT_TRUE(with_null) << with_null.error();
  EXPECT_EQ(with_null->flag, std::nullopt);
  EXPECT_EQ(with_null->items.at(0).size, std::nullopt);
  EXPECT_EQ(message_of(R"({"id": 1, "small": null})"), "invalid type: null, expected u32");
}

TEST(RecordCodec, IntegerBoundsAndNegativeZero) {
  EXPECT_EQ(decode<Sample>(R"({"id": -9223372036854775808})")->id, INT64_MIN);
  EXPECT_EQ(decode<Sample>(R"({"id": 9223372036854775807})")->id, INT64_MAX);
  EXPECT_EQ(decode<Sample>(R"({"id": -0})")->id, 0);
  EXPECT_EQ(decode<Sample>(R"({"id": 1, "small": 4294967295})")->small, 4294967295u);
  EXPECT_EQ(decode<Sample>(R"({"id": 1, "ratio": -12})")->ratio, -12.0);
  EXPECT_EQ(decode<Sample>(R"({"id": 1, "ratio": 2.5e-3})")->ratio, 0.0025);
}

TEST(RecordCodec, RefusesNestingDeeperThanTheLimit) {
  const auto nested = [](int depth) {
    return R"({"id": 1, "x": )" + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  EXPECT_EQ(message_of(nested(127)), "ok");  // the record itself is one level
  EXPECT_EQ(message_of(nested(128)), "recursion limit exceeded");
  EXPECT_EQ(message_of(nested(100000)), "recursion limit exceeded");
}

TEST(RecordCodec, MapKeepsEveryEntryInOrder) {
  auto map = decode<WithMap>(R"({"headers": {"b": "1", "a": "2", "b": "3"}})");
  ASSERT_TRUE(map) << map.error();
  EXPECT_EQ(map->headers, (util::record::Entries<std::string>{{"b", "1"}, {"a", "2"}, {"b", "3"}}));
  EXPECT_EQ(encode(*map), R"({"headers":{"b":"1","a":"2","b":"3"}})");
  EXPECT_EQ(message_of<WithMap>(R"({"headers": {"a": 1}})"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(message_of<WithMap>(R"({"headers": []})"), "invalid type: sequence, expected a map");
}

TEST(RecordCodec, WritesCompactJsonInFieldOrder) {
  Sample sample{
      .id = -1, .label = "q\"\\\n\t\x01\x7f é", .items = {{"n", std::nullopt}}, .small = 9, .ratio = 1};
  EXPECT_EQ(
      encode(sample),
      "{\"id\":-1,\"label\":\"q\\\"\\\\\\n\\t\\u0001\x7f é\",\"items\":[{\"name\":\"n\",\"size\":null}],"
      "\"small\":9,\"ratio\":1.0}");
  sample.flag = false;
  EXPECT_NE(encode(sample).find(R"(","flag":false,"items":[)"), std::string::npos);
  EXPECT_EQ(encode(std::vector<std::int64_t>{}), "[]");
  EXPECT_EQ(encode(std::string("\xff")), "\"\xef\xbf\xbd\"");  // never invalid JSON
}

TEST(RecordCodec, RoundTripsWhatItWrites) {
  const Sample sample{.id = INT64_MIN,
                      .label = "\xf0\x9f\x98\x80 \"x\"",
                      .flag = true,
                      .items = {{"a", -5}, {"", std::nullopt}},
                      .small = UINT32_MAX,
                      .ratio = 0.1};
  auto back = decode<Sample>(encode(sample));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, sample);
  EXPECT_EQ(util::record::to_json(sample)["items"][0]["size"], -5);
  auto from_value = util::record::decode_json_value<Sample>(nlohmann::json::parse(encode(sample)));
  ASSERT_TRUE(from_value) << from_value.error();
  EXPECT_EQ(*from_value, sample);
}

TEST(RecordCodec, FormatsDoublesShortestWithDecimalPoint) {
  const std::pair<double, const char*> cases[] = {{1.0, "1.0"},         {0.5, "0.5"},
                                                  {-2.25, "-2.25"},     {100.0, "100.0"},
                                                  {0.001, "0.001"},     {0.0001, "0.0001"},
                                                  {1e-5, "0.00001"},    {1e-6, "1e-6"},
                                                  {1.5e-7, "1.5e-7"},   {1e15, "1000000000000000.0"},
                                                  {1e16, "1e16"},       {1e20, "1e20"},
                                                  {1.5e300, "1.5e300"}, {-1.25e-10, "-1.25e-10"},
                                                  {0.1, "0.1"},         {-0.0, "-0.0"},
                                                  {123.456, "123.456"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(util::json::format_double(value), text) << text;
}

}  // namespace
