import type { DashboardData, Seg } from '../../bridge/records';
import { sameValue } from '../common/sameValue';
import {
  addToSeries,
  addToSlots,
  type Axis,
  axisFrom,
  emptySlots,
  firstStart,
  hourlySeries,
  type Run,
  seriesLength,
  type Slots,
  slotRuns,
} from './derive';

// One poll's answers: today so far and the same span of the day before, read at `now` (the
// exclusive end second) on the local day that starts at `dayStart`.
export type Days = { today: DashboardData; previous: DashboardData; dayStart: number; now: number };

// Today's rows but the last, tallied on the view's axis and series. The last row is the one that
// grows while it is recorded, so a poll whose timeline starts with these rows adds only the rest.
type Settled = { rows: number; first: number; slots: Slots; series: readonly number[] };

// What the screen shows for a poll, with the timeline and series derived once per answer.
// `apps` names today's applications by rank, which sets their colours.
export type DayView = Days & {
  mark: number;
  apps: string[];
  axis: Axis;
  runs: Run[];
  series: number[];
  settled: Settled;
};

// Between answers the clock moves the derived values only where hours end, counted from a
// whole hour or from local midnight; every zone's midnight falls on a quarter hour, so the same
// timeline within one quarter derives the same.
const QUARTER_S = 900;

const kept = <T>(before: T | undefined, after: T): T =>
  before !== undefined && sameValue(before, after) ? before : after;

// Whether the first `count` rows of both timelines are equal (a row holds just these fields).
// Compared from the end, where a day's growing records differ first.
function sameRows(a: readonly Seg[], b: readonly Seg[], count: number): boolean {
  if (a === b) return true;
  for (let i = count - 1; i >= 0; i--) {
    const [x, y] = [a[i], b[i]];
    if (x.ts !== y.ts || x.duration_s !== y.duration_s || x.app_name !== y.app_name) return false;
  }
  return true;
}

// Runs are equal when their places and applications are (the kind follows from the application).
const keptRuns = (before: Run[] | undefined, after: Run[]): Run[] =>
  before !== undefined &&
  before.length === after.length &&
  before.every((run, i) => run.start === after[i].start && run.length === after[i].length && run.app === after[i].app)
    ? before
    : after;

const keptRows = (before: Seg[] | undefined, after: Seg[]): Seg[] =>
  before !== undefined && before.length === after.length && sameRows(before, after, after.length) ? before : after;

function keptDay(before: DashboardData | undefined, after: DashboardData): DashboardData {
  const timeline = keptRows(before?.timeline, after.timeline);
  return kept(before, { ...after, timeline, by_app: kept(before?.by_app, after.by_app) });
}

// The shown view's settled rows when the new timeline starts with them on the same day and the
// series keeps its length (the axis is checked once the earliest start is known).
function reusable(shown: DayView | undefined, timeline: readonly Seg[], dayStart: number, now: number) {
  if (shown === undefined || shown.dayStart !== dayStart) return undefined;
  const { settled } = shown;
  const fits = timeline.length > settled.rows && settled.series.length === seriesLength(dayStart, now);
  return fits && sameRows(shown.today.timeline, timeline, settled.rows) ? settled : undefined;
}

// The axis, runs and series of `timeline`, from the shown view's settled rows where they still hold.
function derive(shown: DayView | undefined, timeline: readonly Seg[], dayStart: number, now: number) {
  let from = reusable(shown, timeline, dayStart, now);
  const first = firstStart(timeline, from?.rows ?? 0, timeline.length, from?.first ?? Infinity);
  const axis = kept(shown?.axis, axisFrom(first, dayStart, now));
  if (axis !== shown?.axis) from = undefined;
  from ??= { rows: 0, first: Infinity, slots: emptySlots(), series: hourlySeries([], dayStart, now) };
  const rows = Math.max(0, timeline.length - 1);
  const settled: Settled = {
    rows,
    first: firstStart(timeline, from.rows, rows, from.first),
    slots: addToSlots(from.slots, timeline, from.rows, rows, axis),
    series: addToSeries(from.series, timeline, from.rows, rows, dayStart),
  };
  const slots = addToSlots(settled.slots, timeline, rows, timeline.length, axis);
  const series = addToSeries(settled.series, timeline, rows, timeline.length, dayStart);
  return { axis, runs: slotRuns(slots, axis), series, settled };
}

// The view for a new poll. Each part equal to the shown one keeps its object, so the parts of the
// screen drawn from it are not rendered again; when nothing changed the shown view is answered.
export function nextDayView(shown: DayView | undefined, days: Days): DayView {
  const mark = Math.ceil(days.now / QUARTER_S);
  const previous = keptDay(shown?.previous, days.previous);
  const today = keptDay(shown?.today, days.today);
  const { timeline } = today;
  const apps = kept(shown?.apps, today.by_app.map((a) => a.app_name));
  const sameClock = shown !== undefined && shown.dayStart === days.dayStart && shown.mark === mark;
  if (sameClock && today === shown.today && previous === shown.previous) return shown;
  if (sameClock && timeline === shown.today.timeline) return { ...shown, today, previous, apps, now: days.now };
  const { axis, runs, series, settled } = derive(shown, timeline, days.dayStart, days.now);
  return {
    today,
    previous,
    dayStart: days.dayStart,
    now: days.now,
    mark,
    apps,
    axis,
    runs: keptRuns(shown?.runs, runs),
    series: kept(shown?.series, series),
    settled,
  };
}
