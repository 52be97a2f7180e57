#pragma once
// A client operation's result as a command answer: the record (or list) as JSON in its declared
// key order, or the error text unchanged.
#include "commands/dispatcher.h"
#include "util/record_codec.h"

namespace commands {

template <class Value>
Answer record_answer(util::Result<Value> result) {
  if (!result) return std::move(result).take_error();
  return util::record::to_json(*result);
}

}  // namespace commands
