import { type KeyboardEvent, useRef } from 'react';
import { movedIndex } from './listboxKeys';

type Options = {
  count: number;
  // The item that takes Tab; -1 or out of range gives it to the first.
  current: number;
  // Called with the item the keys moved to, after the focus went there (a choice follows it).
  onMove: (index: number) => void;
  disabled?: (index: number) => boolean;
};

// Horizontal groups move with Left and Right as a list moves with Up and Down.
const AS_LIST: Record<string, string> = { ArrowRight: 'ArrowDown', ArrowLeft: 'ArrowUp' };

// A group of buttons that is one Tab stop (tabs, radios, chips): only the current item is in the
// tab order; the arrows on either axis, Home and End move the focus to another and report it.
// Spread `itemProps(index)` on each item.
export function useRovingFocus({ count, current, onMove, disabled }: Options) {
  const items = useRef<(HTMLElement | null)[]>([]);
  const stop = current >= 0 && current < count ? current : 0;
  return (index: number) => ({
    ref: (el: HTMLElement | null) => {
      items.current[index] = el;
    },
    tabIndex: index === stop ? 0 : -1,
    onKeyDown: (e: KeyboardEvent) => {
      const moved = movedIndex(AS_LIST[e.key] ?? e.key, index, count, disabled);
      if (moved === null) return;
      e.preventDefault();
      if (moved === index) return;
      items.current[moved]?.focus();
      onMove(moved);
    },
  });
}
