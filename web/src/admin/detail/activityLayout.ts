import type { ActivitySampleRow, EmployeeActivity } from '../../bridge/records';

// The geometry of the activity report: ordered breakdown with colours, merged blocks, the span
// in whole hours, the bar's segments and the axis ticks.
// The timeline's classes .vm-empact-seg--c0 to --c5 (screens.css) follow this order.
export const appPalette = [
  'var(--data-lavender)',
  'var(--data-mint)',
  'var(--data-sky)',
  'var(--data-amber)',
  'var(--data-rose)',
  'var(--data-teal)',
];
const MERGE_GAP_S = 60;
const HOUR = 3600;

// `slot`: the app's place in the palette, which also names its timeline class.
export type AppShare = { app_name: string; duration_s: number; colour: string; slot: number };
export type Block = { app: string; start: number; duration: number };
export type Segment =
  | { kind: 'app'; start: number; end: number; block: Block }
  | { kind: 'idle' | 'before' | 'after'; start: number; end: number };
export type Timeline = { blocks: Block[]; start: number; end: number; segments: Segment[]; ticks: number[] };

// Longest first; equal durations keep the service's order (the sort is stable).
export function orderedBreakdown(activity: EmployeeActivity | null): AppShare[] {
  return [...(activity?.breakdown ?? [])]
    .sort((a, b) => b.duration_s - a.duration_s)
    .map((row, i) => ({ ...row, colour: appPalette[i % appPalette.length]!, slot: i % appPalette.length }));
}

export function mergeBlocks(samples: readonly ActivitySampleRow[]): Block[] {
  const sorted = samples.filter((s) => s.duration_s > 0).sort((a, b) => a.ts - b.ts);
  const blocks: Block[] = [];
  for (const s of sorted) {
    const last = blocks[blocks.length - 1];
    const lastEnd = last ? last.start + last.duration : 0;
    if (last && last.app === s.app_name && s.ts - lastEnd < MERGE_GAP_S) {
      // An overlapping sample that ends earlier never shortens the block.
      last.duration = Math.max(lastEnd, s.ts + s.duration_s) - last.start;
    } else {
      blocks.push({ app: s.app_name, start: s.ts, duration: s.duration_s });
    }
  }
  return blocks;
}

export function timelineOf(samples: readonly ActivitySampleRow[]): Timeline | null {
  const blocks = mergeBlocks(samples);
  if (blocks.length === 0) return null;
  const start = Math.floor(blocks[0]!.start / HOUR) * HOUR;
  const latest = blocks.reduce((m, b) => Math.max(m, b.start + b.duration), 0);
  const end = Math.max(start + HOUR, Math.ceil(latest / HOUR) * HOUR);

  const segments: Segment[] = [];
  let cursor = start;
  blocks.forEach((block, i) => {
    if (block.start > cursor) segments.push({ kind: i === 0 ? 'before' : 'idle', start: cursor, end: block.start });
    const blockEnd = block.start + block.duration;
    segments.push({ kind: 'app', start: block.start, end: blockEnd, block });
    cursor = Math.max(cursor, blockEnd);
  });
  if (end > cursor) segments.push({ kind: 'after', start: cursor, end });

  const hours = Math.max(1, Math.round((end - start) / HOUR));
  const step = Math.max(1, Math.ceil(hours / 6)) * HOUR;
  const ticks: number[] = [];
  for (let t = start; t <= end; t += step) ticks.push(t);
  return { blocks, start, end, segments, ticks };
}

export const percentAt = (t: number, tl: { start: number; end: number }) => ((t - tl.start) / (tl.end - tl.start)) * 100;
