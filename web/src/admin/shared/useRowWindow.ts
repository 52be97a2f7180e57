import { type FocusEvent, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { FIRST_DRAW, type RowRange, sameRange, visibleRows, WINDOW_FROM } from './rowWindow';

// Draws only the rows of a long list that are near the visible band of its scrolling ancestor.
// The element behind `ref` holds the rows, each with a `data-row` index attribute; the caller
// fills `before` and `after` pixels with spacers so that the scroll height stays that of every
// row. Lists shorter than WINDOW_FROM are drawn whole.
export function useRowWindow<T extends HTMLElement>(count: number) {
  const windowed = count >= WINDOW_FROM;
  const ref = useRef<T>(null);
  const [range, setRange] = useState<Drawn>({ start: 0, end: Math.min(count, FIRST_DRAW), rowHeight: 0 });
  const focused = useRef<number | null>(null);
  const drawn = useRef(range);
  drawn.current = range;

  const update = useCallback(() => {
    const holder = ref.current;
    if (!holder) return;
    const rows = holder.querySelectorAll<HTMLElement>(':scope > [data-row]');
    const first = rows[0];
    const last = rows[rows.length - 1];
    if (!first || !last) return;
    const top = first.getBoundingClientRect().top;
    const rowHeight = (last.getBoundingClientRect().bottom - top) / rows.length || drawn.current.rowHeight;
    const origin = top - drawn.current.start * rowHeight;
    const band = bandOf(scrollerOf(holder));
    const next = { ...visibleRows(count, rowHeight, band.top - origin, band.bottom - origin, focused.current), rowHeight };
    setRange((held) => (sameRange(held, next) && Math.abs(held.rowHeight - rowHeight) < 1 ? held : next));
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

  const { start, end } = windowed ? clamp(range, count) : { start: 0, end: count };
  const height = range.rowHeight;
  return {
    ref,
    start,
    end,
    before: start * height,
    after: (count - end) * height,
    onFocus,
    onBlur,
  };
}

type Drawn = RowRange & { rowHeight: number };

function clamp(range: RowRange, count: number): RowRange {
  const end = Math.min(range.end, count);
  return { start: Math.min(range.start, end), end };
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
