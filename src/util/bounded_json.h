#pragma once
// JSON from outside the process (a request line, a message from the page) parsed with a cap on
// nesting. The parser itself needs no recursion, but copying, comparing and printing a value do, so
// a line of tens of thousands of "[" would exhaust the stack the first time the value is copied.
// Parts deeper than the cap are dropped while parsing, before anything copies them, and the caller
// is told, so that it refuses the input with a clear error.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace util {

// Far beyond what any command's arguments need.
inline constexpr int kMaxJsonNesting = 256;

struct BoundedJson {
  // A discarded value when the text is not JSON; containers nested deeper than the cap are left out.
  nlohmann::ordered_json value;
  bool too_deep = false;
};

BoundedJson parse_bounded_json(std::string_view text);

// "invalid request: nested deeper than 256 levels"
std::string too_deep_text();

}  // namespace util
