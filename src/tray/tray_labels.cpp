#include "tray/tray_labels.h"

#include <limits>

#include <fmt/format.h>

namespace tray {
namespace {

constexpr std::string_view kProduct = "VemtoTracking";

bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Byte offset where character number `count` starts (the size when the text is shorter).
std::size_t offset_of_char(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (seen == count) return i;
    ++seen;
  }
  return text.size();
}

}  // namespace

std::string shorten(std::string_view text) {
  if (offset_of_char(text, kShortLength) == text.size()) return std::string(text);
  return std::string(text.substr(0, offset_of_char(text, kShortLength - 1))) + "…";
}

std::optional<std::string> timer_title(const TrayScope& scope, const std::optional<ScopedTasks>& tasks) {
  if (!tasks || !scope.timer || tasks->epoch != scope.epoch || !tasks->timer) return std::nullopt;
  const auto& handed = *tasks->timer;
  if (handed.task_id != scope.timer->task_id || handed.started_at_ms != scope.timer->started_at_ms) {
    return std::nullopt;
  }
  return handed.title;
}

std::int64_t elapsed_ms(std::int64_t now_ms, std::int64_t started_at_ms) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t elapsed = 0;
  if (__builtin_sub_overflow(now_ms, started_at_ms, &elapsed)) elapsed = started_at_ms < 0 ? kMax : 0;
  return elapsed < 0 ? 0 : elapsed;
}

std::string timer_text(std::int64_t elapsed_ms) {
  std::int64_t seconds = elapsed_ms / 1000;
  return fmt::format("{:02}:{:02}:{:02}", elapsed_ms / 3'600'000, seconds % 3600 / 60, seconds % 60);
}

std::string with_size(std::string text, std::uint64_t bytes) {
  constexpr std::string_view kSlot = "%size%";
  const auto at = text.find(kSlot);
  if (at == std::string::npos) return text;
  std::string size;
  if (bytes < 1024)
    size = fmt::format("{} B", bytes);
  else if (bytes < 1024 * 1024)
    size = fmt::format("{:.0f} KB", static_cast<double>(bytes) / 1024);
  else
    size = fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024 * 1024));
  return text.replace(at, kSlot.size(), size);
}

std::string tooltip_text(std::string_view tip, const std::optional<std::string>& timer,
                         const std::optional<std::string>& task_title) {
  if (!timer) return fmt::format("{} — {}", kProduct, tip);
  if (!task_title) return fmt::format("{} — {} — {}", kProduct, *timer, tip);
  return fmt::format("{} — {} · {} — {}", kProduct, *timer, shorten(*task_title), tip);
}

}  // namespace tray
