import type { DashboardData } from '../../bridge/records';
import { sameValue } from '../common/sameValue';
import { type Axis, hourlySeries, type Run, timelineAxis, timelineRuns } from './derive';

// One poll's answers: today so far and the same span of the day before, read at `now` (the
// exclusive end second) on the local day that starts at `dayStart`.
export type Days = { today: DashboardData; previous: DashboardData; dayStart: number; now: number };

// What the screen shows for a poll, with the timeline and series derived once per answer.
export type DayView = Days & { mark: number; axis: Axis; runs: Run[]; series: number[] };

// Between answers the clock moves the derived values only where hours end, counted from a
// whole hour or from local midnight; every zone's midnight falls on a quarter hour, so the same
// timeline within one quarter derives the same.
const QUARTER_S = 900;

const kept = <T>(before: T | undefined, after: T): T =>
  before !== undefined && sameValue(before, after) ? before : after;

// The view for a new poll. Each part equal to the shown one keeps its object, so the parts of the
// screen drawn from it are not rendered again; when nothing changed the shown view is answered.
export function nextDayView(shown: DayView | undefined, days: Days): DayView {
  const mark = Math.ceil(days.now / QUARTER_S);
  const previous = kept(shown?.previous, days.previous);
  const timeline = kept(shown?.today.timeline, days.today.timeline);
  const byApp = kept(shown?.today.by_app, days.today.by_app);
  const today = kept(shown?.today, { ...days.today, timeline, by_app: byApp });
  const sameClock = shown !== undefined && shown.dayStart === days.dayStart && shown.mark === mark;
  if (sameClock && today === shown.today && previous === shown.previous) return shown;
  if (sameClock && timeline === shown.today.timeline) return { ...shown, today, previous, now: days.now };
  const axis = timelineAxis(timeline, days.dayStart, days.now);
  return {
    today,
    previous,
    dayStart: days.dayStart,
    now: days.now,
    mark,
    axis: kept(shown?.axis, axis),
    runs: kept(shown?.runs, timelineRuns(timeline, axis)),
    series: kept(shown?.series, hourlySeries(timeline, days.dayStart, days.now)),
  };
}
