import { type FocusEvent, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { FIRST_DRAW, type RowRange, rowSlots, sameRanges, visibleRows, WINDOW_FROM } from './rowWindow';

type Drawn = { ranges: RowRange[]; rowHeight: number };

// Draws only the rows of a long list that are near the visible band of its scrolling ancestor,
// and the focused row. The element behind `ref` holds the rows, each with a `data-row` index
// attribute; the caller draws `slots` in order, a gap as a spacer of its height, so that the
// scroll height stays that of every row. Lists shorter than WINDOW_FROM are drawn whole.
export function useRowWindow<T extends HTMLElement>(count: number) {
  const windowed = count >= WINDOW_FROM;
  const ref = useRef<T>(null);
  const [drawn, setDrawn] = useState<Drawn>({ ranges: [{ start: 0, end: FIRST_DRAW }], rowHeight: 0 });
  const focused = useRef<number | null>(null);
  const drawnNow = useRef(drawn);
  drawnNow.current = drawn;

  const update = useCallback(() => {
    const holder = ref.current;
    if (!holder) return;
    const elements = holder.querySelectorAll<HTMLElement>(':scope > [data-row]');
    const first = elements[0];
    if (!first) return;
    const rows = [...elements].map((row) => row.getBoundingClientRect());
    const rowHeight = rows.reduce((sum, box) => sum + box.height, 0) / rows.length || drawnNow.current.rowHeight;
    const origin = rows[0]!.top - Number(first.dataset.row) * rowHeight;
    const band = bandOf(scrollerOf(holder));
    const ranges = visibleRows(count, rowHeight, band.top - origin, band.bottom - origin, focused.current);
    setDrawn((held) =>
      sameRanges(held.ranges, ranges) && Math.abs(held.rowHeight - rowHeight) < 1 ? held : { ranges, rowHeight },
    );
  }, [count]);

  useLayoutEffect(() => {
    if (windowed) update();
  });

  useEffect(() => {
    const holder = ref.current;
    if (!windowed || !holder) return;
    const scroller = scrollerOf(holder);
    let frame = 0;
    const schedule = () => {
      if (!frame) frame = requestAnimationFrame(() => ((frame = 0), update()));
    };
    const target = scroller ?? window;
    target.addEventListener('scroll', schedule, { passive: true });
    window.addEventListener('resize', schedule);
    return () => {
      cancelAnimationFrame(frame);
      target.removeEventListener('scroll', schedule);
      window.removeEventListener('resize', schedule);
    };
  }, [windowed, update]);

  const onFocus = useCallback(
    (event: FocusEvent) => {
      const row = (event.target as Element).closest?.('[data-row]');
      focused.current = row ? Number(row.getAttribute('data-row')) : null;
      if (windowed) update();
    },
    [windowed, update],
  );
  const onBlur = useCallback(() => {
    focused.current = null;
  }, []);

  const ranges = windowed ? clamped(drawn.ranges, count) : [{ start: 0, end: count }];
  return { ref, slots: rowSlots(ranges, count, drawn.rowHeight), onFocus, onBlur };
}

function clamped(ranges: RowRange[], count: number): RowRange[] {
  return ranges.map((r) => ({ start: Math.min(r.start, count), end: Math.min(r.end, count) })).filter((r) => r.end > r.start);
}

function scrollerOf(element: HTMLElement): HTMLElement | null {
  for (let at: HTMLElement | null = element; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if (overflow === 'auto' || overflow === 'scroll') return at;
  }
  return null;
}

function bandOf(scroller: HTMLElement | null): { top: number; bottom: number } {
  if (!scroller) return { top: 0, bottom: window.innerHeight };
  const box = scroller.getBoundingClientRect();
  return { top: Math.max(0, box.top), bottom: Math.min(window.innerHeight, box.bottom) };
}
