// Which rows of a long list are drawn: those in the visible band plus a margin, and always the
// focused row and its neighbours so that Tab and Shift+Tab walk on through the list.
export const WINDOW_FROM = 100;
export const OVERSCAN = 6;
export const FIRST_DRAW = 20;

export type RowRange = { start: number; end: number };

// `bandTop`/`bandBottom`: the visible band in pixels, measured from the first row's top. The
// ranges are in order, apart and not empty.
export function visibleRows(
  count: number,
  rowHeight: number,
  bandTop: number,
  bandBottom: number,
  focused: number | null,
): RowRange[] {
  const height = Math.max(1, rowHeight);
  const start = Math.min(count, Math.max(0, Math.floor(bandTop / height) - OVERSCAN));
  const end = Math.min(count, Math.max(start, Math.ceil(bandBottom / height) + OVERSCAN));
  const ranges = [{ start, end }];
  if (focused !== null && focused < count) {
    ranges.push({ start: Math.max(0, focused - 1), end: Math.min(count, focused + 2) });
  }
  return merged(ranges.filter((r) => r.end > r.start));
}

function merged(ranges: RowRange[]): RowRange[] {
  const out: RowRange[] = [];
  for (const range of [...ranges].sort((a, b) => a.start - b.start)) {
    const last = out[out.length - 1];
    if (last && range.start <= last.end) last.end = Math.max(last.end, range.end);
    else out.push({ ...range });
  }
  return out;
}

export const sameRanges = (a: RowRange[], b: RowRange[]) =>
  a.length === b.length && a.every((r, i) => r.start === b[i]!.start && r.end === b[i]!.end);

export type RowSlot = { row: number } | { gap: number; key: string };

// The drawn rows in order with a gap of `rowHeight` pixels per row left out before, between
// and after them.
export function rowSlots(ranges: RowRange[], count: number, rowHeight: number): RowSlot[] {
  const slots: RowSlot[] = [];
  let next = 0;
  for (const { start, end } of ranges) {
    if (start > next) slots.push({ gap: (start - next) * rowHeight, key: `gap-${next}` });
    for (let row = start; row < end; row++) slots.push({ row });
    next = end;
  }
  if (count > next) slots.push({ gap: (count - next) * rowHeight, key: `gap-${next}` });
  return slots;
}
