// The half-hour bars of the Activity chart and their geometry.
export const BAR_S = 1800;
export const BAR_W = 26;
export const PITCH = 44.6;
export const PAD = 23.4;
export const CHART_H = 260;
export const BASELINE = 230;
const TALLEST = 216;
const SMALLEST_WITH_KEYS = 6;
const WITHOUT_KEYS = 3;

export type Bucket = [number, number];
export type Bars = { values: number[]; total: number; dayStart: number };

// One bar per half hour from `from` up to `to`; a bucket past the end lands in the last bar.
export function toBars(buckets: readonly Bucket[], from: number, to: number): Bars {
  const values = new Array<number>(Math.max(1, Math.ceil((to - from) / BAR_S))).fill(0);
  let total = 0;
  for (const [start, count] of buckets) {
    const index = Math.min(values.length - 1, Math.floor((start - from) / BAR_S));
    if (index < 0) continue;
    values[index] += count;
    total += count;
  }
  return { values, total, dayStart: from };
}

export type Derived = { max: number; busiest: number; selected: number; firstShown: number };

export function derive(values: readonly number[], chosen: number | undefined): Derived {
  const max = Math.max(1, ...values);
  const top = Math.max(...values);
  const busiest = top > 0 ? values.indexOf(top) : 0;
  const selected = chosen !== undefined && chosen < values.length ? chosen : values.length - 1;
  const firstShown = Math.max(0, values.findIndex((v) => v > 0));
  return { max, busiest, selected, firstShown };
}

export function barHeight(value: number, max: number): number {
  return value > 0 ? Math.max(SMALLEST_WITH_KEYS, (value / max) * TALLEST) : WITHOUT_KEYS;
}

export const barX = (position: number) => PAD + position * PITCH;
export const chartWidth = (shown: number) => PAD * 2 + Math.max(0, shown - 1) * PITCH + BAR_W;

// Half an hour label's width ("11" at 11 px) and a little air around it.
const LABEL_HALF = 10;

// Where the hour labels sit: under every bar that starts a whole hour.
export function labelCentres(firstShown: number, shown: number): number[] {
  const centres: number[] = [];
  for (let r = 0; r < shown; r++) if ((firstShown + r) % 2 === 0) centres.push(barX(r) + BAR_W / 2);
  return centres;
}

// The scroll position nearest `left` (within 0 to `maxLeft`) at which neither edge of a view
// `width` wide cuts an hour label in two ("1" for 11).
export function clearOfLabels(left: number, width: number, maxLeft: number, centres: readonly number[]): number {
  const cuts = (x: number) => centres.some((c) => Math.abs(x - c) < LABEL_HALF);
  const candidates = [left, ...centres.flatMap((c) => [c - LABEL_HALF, c + LABEL_HALF].flatMap((e) => [e, e - width]))]
    .map((l) => Math.min(maxLeft, Math.max(0, l)))
    .filter((l) => !cuts(l) && !cuts(l + width));
  return candidates.reduce((best, l) => (Math.abs(l - left) < Math.abs(best - left) ? l : best), candidates[0] ?? left);
}
