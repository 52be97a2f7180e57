#pragma once
// What the browser recorder does with each sample of the front tab: one visit per continuous stay
// on one address, cut every 15 s, written as rows of `browser_visit` when its scope allows it.
// Every function here runs with TrackerControl::browser locked (and, for observe, under the
// session lock and `update_lock`); none of them takes a lock of its own.
#include <cstdint>
#include <optional>

#include "platform/probes.h"
#include "storage/capture.h"
#include "storage/db_result.h"
#include "storage/rows.h"
#include "trackers/browser/recorder.h"
#include "trackers/tracker_control.h"

namespace trackers::browser {

inline constexpr const char* kChromeBrowser = "Google Chrome";
// A visit is cut into rows of about this length.
inline constexpr std::int64_t kVisitCutS = 15;
// Samples further apart than this (or at the same second) end a visit.
inline constexpr std::int64_t kMaxGapS = 5;

// The browser scope at time `t`, or none: an activity scope, native tracking on, a personal or
// task-timer capture (never "family"), `t` at or after the floor, a fresh policy in task-timer
// mode, and a user who is not idle. Takes `timer` and asks `probes` for the idle time.
std::optional<BrowserScope> capture_scope(const TrackerControl& control, const storage::Capture& capture,
                                          std::int64_t t, platform::Probes& probes);

// Takes the open visit out; one of no length is dropped.
std::optional<storage::BrowserVisit> close_visit(std::optional<Visits>& open);

// One sample: rebinds the recorder to the capture's epoch (dropping what it held), closes the
// open visit when the scope changed (writing it only if it still may be), then extends, cuts or
// replaces the open visit with the tab's page. `activity` is the capture's activity scope read
// under `update_lock` before `browser` was locked. At most one row is written; its error is the
// result.
storage::DbStatus observe(Recorder& recorder, const TrackerControl& control, const storage::Capture& capture,
                          const std::optional<BrowserScope>& scope,
                          const std::optional<ActivityScope>& activity,
                          const std::optional<platform::NativeBrowserTab>& tab, std::int64_t now);

// Flushes the open visit when a task timer starts or stops: it is written only when the recorder
// is bound to the capture's epoch, `allowed`, and the visit was opened under `generation` with
// this `domain_only`; otherwise dropped. Write errors are logged, not returned.
void finish(Recorder& recorder, const storage::Capture& capture, std::uint64_t generation, bool allowed,
            bool domain_only);

}  // namespace trackers::browser
