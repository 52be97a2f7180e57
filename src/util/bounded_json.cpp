#include "util/bounded_json.h"

namespace util {

BoundedJson parse_bounded_json(std::string_view text) {
  using json = nlohmann::ordered_json;
  BoundedJson out;
  // `depth` counts the containers around the one that starts; refusing it drops it whole.
  const json::parser_callback_t cap = [&out](int depth, json::parse_event_t event, json&) {
    const bool opens =
        event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (!opens || depth < kMaxJsonNesting) return true;
    out.too_deep = true;
    return false;
  };
  out.value = json::parse(text.begin(), text.end(), cap, /*allow_exceptions=*/false);
  return out;
}

std::string too_deep_text() {
  return "invalid request: nested deeper than " + std::to_string(kMaxJsonNesting) + " levels";
}

}  // namespace util
