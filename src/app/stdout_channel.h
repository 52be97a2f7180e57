#pragma once
// The --ipc-stdio output: one JSON object per line on standard output, nothing else.
// Answers and events from any thread; each line is written whole.
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/encoded_json.h"
#include "util/event_sink.h"
#include "util/result.h"

namespace app {

class StdoutChannel final : public util::EventSink {
 public:
  void answer(const nlohmann::ordered_json& id, const util::Result<nlohmann::ordered_json>& answer);
  // An answer that is JSON text already goes out as it is, its envelope put around it in place.
  void answer_encoded(const nlohmann::ordered_json& id, util::Result<util::EncodedJson> answer);
  void emit(std::string_view name, const nlohmann::ordered_json& payload) override;

 private:
  void write_line(const nlohmann::ordered_json& message);
  void write_text(std::string_view text);  // one whole line
  // The same for a line in pages that are never written again, only unmapped: they are handed to
  // the pipe instead of copied into it.
  void write_own_pages(std::string_view text);
  void write_rest(std::string_view rest);  // the caller holds mutex_
  std::mutex mutex_;
};

}  // namespace app
