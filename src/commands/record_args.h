#pragma once
// Command arguments that are records (util::record): read by the record codec's own rules, so a
// mismatch is described in the reader's words ("missing field `title`", "invalid type: ...").
#include <optional>
#include <string>

#include "commands/args.h"
#include "util/record_codec.h"

namespace commands {

template <class T>
requires util::record::Record<T>
struct ArgReader<T> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v, T& out) {
    auto text = v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (auto error = util::record::decode_into(text, out)) return error->message;
    return std::nullopt;
  }
};

}  // namespace commands
