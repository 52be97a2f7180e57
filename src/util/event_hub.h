#pragma once
// Fans events out to every attached sink (the page's bridge, the stdio channel).
#include <algorithm>
#include <mutex>
#include <vector>

#include "util/event_sink.h"

namespace util {

class EventHub final : public EventSink {
 public:
  // The sink must stay alive until detached.
  void attach(EventSink& sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(&sink);
  }
  void detach(EventSink& sink) {
    std::lock_guard lock(mutex_);
    std::erase(sinks_, &sink);
  }
  void emit(std::string_view name, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mutex_);
    for (auto* sink : sinks_) sink->emit(name, payload);
  }

 private:
  std::mutex mutex_;
  std::vector<EventSink*> sinks_;
};

}  // namespace util
