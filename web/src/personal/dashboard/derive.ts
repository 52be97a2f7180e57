import type { AppTotal, DashboardData, Seg } from '../../bridge/records';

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
export function appColor(name: string, byApp: readonly AppTotal[]): string {
  const rank = Math.max(0, byApp.findIndex((a) => a.app_name === name));
  return `var(--data-${PALETTE[rank % PALETTE.length]})`;
}

export function timelineAxis(timeline: readonly Seg[], dayStart: number, now: number): Axis {
  const first = timeline.length ? Math.min(...timeline.map((s) => s.ts)) : dayStart;
  const start = Math.floor(first / 3600) * 3600;
  const hours = Math.max(1, Math.ceil((now - start) / 3600));
  const step = Math.max(1, Math.ceil(hours / 6));
  const spanHours = Math.ceil(hours / step) * step;
  const end = start + spanHours * 3600;
  const ticks: number[] = [];
  for (let k = 0; k <= spanHours; k += step) ticks.push(start + k * 3600);
  return { start, end, span: Math.max(1, end - start), ticks };
}

// Which application dominated each of 48 slots of the axis, merged into runs.
export function timelineRuns(timeline: readonly Seg[], axis: Axis): Run[] {
  const slot = Math.max(1, axis.end - axis.start) / SLOTS;
  const slots = Array.from({ length: SLOTS }, () => new Map<string, number>());
  for (const seg of timeline) {
    const from = Math.max(seg.ts, axis.start);
    const to = Math.min(seg.ts + seg.duration_s, axis.end);
    if (to <= from) continue;
    const last = Math.min(SLOTS - 1, Math.floor((to - axis.start) / slot));
    for (let k = Math.floor((from - axis.start) / slot); k <= last; k++) {
      const overlap = Math.min(to, axis.start + (k + 1) * slot) - Math.max(from, axis.start + k * slot);
      if (overlap > 0) slots[k].set(seg.app_name, (slots[k].get(seg.app_name) ?? 0) + overlap);
    }
  }
  const runs: Run[] = [];
  slots.forEach((apps, k) => {
    let top: string | undefined;
    let topSeconds = 0;
    let total = 0;
    // A Map keeps insertion order, so on equal seconds the first app to get some wins.
    for (const [app, seconds] of apps) {
      total += seconds;
      if (seconds > topSeconds) [top, topSeconds] = [app, seconds];
    }
    const app = total >= slot * ACTIVE_SHARE ? top : undefined;
    const prev = runs[runs.length - 1];
    if (prev && prev.app === app) prev.length += slot;
    else runs.push({ kind: app === undefined ? 'idle' : 'active', app, start: axis.start + k * slot, length: slot });
  });
  return runs;
}

// Seconds of activity per hour since local midnight; an interval counts whole in its start hour.
export function hourlySeries(timeline: readonly Seg[], dayStart: number, now: number): number[] {
  const bins = new Array<number>(Math.max(2, Math.ceil((now - dayStart) / 3600))).fill(0);
  for (const seg of timeline) {
    const bin = Math.floor((seg.ts - dayStart) / 3600);
    if (bin >= 0 && bin < bins.length) bins[bin] += seg.duration_s;
  }
  return bins;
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
