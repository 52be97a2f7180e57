#pragma once
// The texts the tray composes: shortened task titles, the running timer's text and title, and
// the tooltip.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tray/tray_scope.h"
#include "tray/tray_tasks.h"

namespace tray {

inline constexpr std::size_t kShortLength = 38;  // in Unicode scalar values

// Up to 38 characters unchanged; longer texts become their first 37 characters and "…".
std::string shorten(std::string_view text);

// The title of the handed-over timer when it is the snapshot's running timer (same epoch of the
// task list, same task id and start), else none.
std::optional<std::string> timer_title(const TrayScope& scope, const std::optional<ScopedTasks>& tasks);

// Milliseconds from `started_at_ms` to `now_ms`, saturating, 0 when negative.
std::int64_t elapsed_ms(std::int64_t now_ms, std::int64_t started_at_ms);
// "HH:MM:SS" of an elapsed time; hours are not wrapped.
std::string timer_text(std::int64_t elapsed_ms);

// `text` with "%size%" replaced by `bytes` as the interface writes sizes ("3.0 MB").
std::string with_size(std::string text, std::uint64_t bytes);

// "VemtoTracking — {tip}", with the timer text (and the shortened task title) in front when a
// timer runs.
std::string tooltip_text(std::string_view tip, const std::optional<std::string>& timer,
                         const std::optional<std::string>& task_title);

}  // namespace tray
