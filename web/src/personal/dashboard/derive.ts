import type { DashboardData, Seg } from '../../bridge/records';

export const DAY_S = 86_400;
const PALETTE = ['lavender', 'mint', 'sky', 'amber', 'teal', 'rose'] as const;
const SLOTS = 48;
const ACTIVE_SHARE = 0.34;

export type Axis = { start: number; end: number; span: number; ticks: number[] };
export type Run = { kind: 'active' | 'idle'; app?: string; start: number; length: number };
export type Delta = { text: string; dir: 'up' | 'down' };

// Halves go up, also for negative numbers (Math.round does exactly that).
const nearest = (x: number) => Math.round(x);

// The colour of an application follows its rank in today's list; unknown names take the first.
export function appColor(name: string, apps: readonly string[]): string {
  const rank = Math.max(0, apps.indexOf(name));
  return `var(--data-${PALETTE[rank % PALETTE.length]})`;
}

export function timelineAxis(timeline: readonly Seg[], dayStart: number, now: number): Axis {
  return axisFrom(firstStart(timeline, 0, timeline.length, Infinity), dayStart, now);
}

// The earliest start among rows from..to, or `first` if none is earlier.
export function firstStart(timeline: readonly Seg[], from: number, to: number, first: number): number {
  for (let i = from; i < to; i++) if (timeline[i].ts < first) first = timeline[i].ts;
  return first;
}

// The axis from the hour of the earliest start (Infinity: no rows) to past `now`.
export function axisFrom(first: number, dayStart: number, now: number): Axis {
  const start = Math.floor((first === Infinity ? dayStart : first) / 3600) * 3600;
  const hours = Math.max(1, Math.ceil((now - start) / 3600));
  const step = Math.max(1, Math.ceil(hours / 6));
  const spanHours = Math.ceil(hours / step) * step;
  const end = start + spanHours * 3600;
  const ticks: number[] = [];
  for (let k = 0; k <= spanHours; k += step) ticks.push(start + k * 3600);
  return { start, end, span: Math.max(1, end - start), ticks };
}

// Seconds per application in each of the axis's slots, in the order the applications first got
// some there (which settles ties).
export type Slots = readonly ReadonlyMap<string, number>[];

const NOTHING: ReadonlyMap<string, number> = new Map();
export const emptySlots = (): Slots => new Array(SLOTS).fill(NOTHING);

// `slots` with rows from..to added in their order. Only the slots they touch are copied, so the
// slots of a shown view stay as they are and a poll can add its new rows to them.
export function addToSlots(slots: Slots, timeline: readonly Seg[], from: number, to: number, axis: Axis): Slots {
  const slot = Math.max(1, axis.end - axis.start) / SLOTS;
  const out = slots.slice();
  const own = new Array<Map<string, number> | undefined>(SLOTS);
  for (let i = from; i < to; i++) {
    const seg = timeline[i];
    const start = Math.max(seg.ts, axis.start);
    const end = Math.min(seg.ts + seg.duration_s, axis.end);
    if (end <= start) continue;
    const last = Math.min(SLOTS - 1, Math.floor((end - axis.start) / slot));
    for (let k = Math.floor((start - axis.start) / slot); k <= last; k++) {
      const overlap = Math.min(end, axis.start + (k + 1) * slot) - Math.max(start, axis.start + k * slot);
      if (overlap <= 0) continue;
      const apps = (own[k] ??= new Map(out[k]));
      out[k] = apps;
      apps.set(seg.app_name, (apps.get(seg.app_name) ?? 0) + overlap);
    }
  }
  return out;
}

// The application holding most of a slot `slot` seconds long, if the slot counts as active. A
// poll's tally shares the slots its new rows left untouched, so each is worked out once.
const dominant = new WeakMap<ReadonlyMap<string, number>, { slot: number; app: string | undefined }>();

function dominantApp(apps: ReadonlyMap<string, number>, slot: number): string | undefined {
  const known = dominant.get(apps);
  if (known?.slot === slot) return known.app;
  let top: string | undefined;
  let topSeconds = 0;
  let total = 0;
  // A Map keeps insertion order, so on equal seconds the first app to get some wins.
  apps.forEach((seconds, app) => {
    total += seconds;
    if (seconds > topSeconds) {
      top = app;
      topSeconds = seconds;
    }
  });
  const app = total >= slot * ACTIVE_SHARE ? top : undefined;
  dominant.set(apps, { slot, app });
  return app;
}

// Which application dominated each slot, merged into runs.
export function slotRuns(slots: Slots, axis: Axis): Run[] {
  const slot = Math.max(1, axis.end - axis.start) / SLOTS;
  const runs: Run[] = [];
  slots.forEach((apps, k) => {
    const app = dominantApp(apps, slot);
    const prev = runs[runs.length - 1];
    if (prev && prev.app === app) prev.length += slot;
    else runs.push({ kind: app === undefined ? 'idle' : 'active', app, start: axis.start + k * slot, length: slot });
  });
  return runs;
}

// Which application dominated each of 48 slots of the axis, merged into runs.
export function timelineRuns(timeline: readonly Seg[], axis: Axis): Run[] {
  return slotRuns(addToSlots(emptySlots(), timeline, 0, timeline.length, axis), axis);
}

// The number of hourly bins since local midnight at `now`: at least two.
export const seriesLength = (dayStart: number, now: number) => Math.max(2, Math.ceil((now - dayStart) / 3600));

// `bins` (a copy) with rows from..to added; an interval counts whole in its start hour.
export function addToSeries(
  bins: readonly number[],
  timeline: readonly Seg[],
  from: number,
  to: number,
  dayStart: number,
): number[] {
  const out = bins.slice();
  for (let i = from; i < to; i++) {
    const bin = Math.floor((timeline[i].ts - dayStart) / 3600);
    if (bin >= 0 && bin < out.length) out[bin] += timeline[i].duration_s;
  }
  return out;
}

// Seconds of activity per hour since local midnight; an interval counts whole in its start hour.
export function hourlySeries(timeline: readonly Seg[], dayStart: number, now: number): number[] {
  const bins = new Array<number>(seriesLength(dayStart, now)).fill(0);
  return addToSeries(bins, timeline, 0, timeline.length, dayStart);
}

export function percentChange(today: number, previous: number | undefined): Delta | undefined {
  if (previous === undefined || !(previous > 0)) return undefined;
  const p = nearest(((today - previous) / previous) * 100);
  return { text: `${Math.abs(p)}%`, dir: p >= 0 ? 'up' : 'down' };
}

export function screenshotDifference(today: number, previous: number | undefined): Delta | undefined {
  if (previous === undefined) return undefined;
  const d = today - previous;
  if (d === 0) return undefined;
  return d > 0 ? { text: `+${d}`, dir: 'up' } : { text: `-${-d}`, dir: 'down' };
}

export function topAppShare(data: DashboardData): number | undefined {
  if (data.total_active_s <= 0 || data.by_app.length === 0) return undefined;
  return nearest((data.by_app[0].total_s / data.total_active_s) * 100);
}
