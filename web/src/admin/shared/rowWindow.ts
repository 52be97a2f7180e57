// Which rows of a long list are drawn: those in the visible band plus a margin, and always the
// focused row and its neighbours so that Tab and Shift+Tab walk on through the list.
export const WINDOW_FROM = 100;
export const OVERSCAN = 6;
export const FIRST_DRAW = 20;

export type RowRange = { start: number; end: number };

// `bandTop`/`bandBottom`: the visible band in pixels, measured from the first row's top.
export function visibleRows(
  count: number,
  rowHeight: number,
  bandTop: number,
  bandBottom: number,
  focused: number | null,
): RowRange {
  const height = Math.max(1, rowHeight);
  let start = Math.min(count, Math.max(0, Math.floor(bandTop / height) - OVERSCAN));
  let end = Math.min(count, Math.max(start, Math.ceil(bandBottom / height) + OVERSCAN));
  if (focused !== null && focused < count) {
    start = Math.min(start, Math.max(0, focused - 1));
    end = Math.max(end, Math.min(count, focused + 2));
  }
  return { start, end };
}

export const sameRange = (a: RowRange, b: RowRange) => a.start === b.start && a.end === b.end;
