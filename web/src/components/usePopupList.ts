import { type KeyboardEvent, useEffect, useId, useLayoutEffect, useRef, useState } from 'react';
import { keepInside } from './keepInside';
import { movedIndex } from './listboxKeys';
import { isTabKey } from './tabKey';

type Options = {
  count: number;
  // The option the list opens at (the current choice); -1 when none is.
  selected: number;
  disabled?: (index: number) => boolean;
  onPick: (index: number) => void;
};

const NONE_DISABLED = () => false;

// The keyboard and focus of a button that opens a menu or listbox: Enter, Space or the arrows open
// it and the list takes the focus (pointing at an option with aria-activedescendant); the arrows
// move past disabled options, Home and End jump, Enter or Space picks, Escape closes and gives the
// focus back to the button, Tab or a press outside closes. The open list stays whole inside the
// window (keepInside). Spread the props on the parts.
export function usePopupList({ count, selected, disabled = NONE_DISABLED, onPick }: Options) {
  const [open, setOpen] = useState(false);
  const [focused, setFocused] = useState(0);
  const box = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const listId = useId();
  const optionId = (index: number) => `${listId}-${index}`;
  // Options may go while the list is open (a workspace less): the focus stays on the last one left.
  const current = Math.min(focused, count - 1);

  useLayoutEffect(() => {
    const menu = list.current;
    if (!open || !menu) return;
    const place = () => keepInside(menu);
    place();
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, [open]);

  useEffect(() => {
    if (!open) return;
    list.current?.focus();
    const outside = (e: Event) => {
      if (e.target instanceof Node && !box.current?.contains(e.target)) setOpen(false);
    };
    document.addEventListener('mousedown', outside);
    document.addEventListener('focusin', outside);
    return () => {
      document.removeEventListener('mousedown', outside);
      document.removeEventListener('focusin', outside);
    };
  }, [open]);

  const show = (fromEnd = false) => {
    const first = movedIndex(fromEnd ? 'End' : 'Home', 0, count, disabled) ?? 0;
    setFocused(selected >= 0 && selected < count && !disabled(selected) ? selected : first);
    setOpen(true);
  };
  const close = () => {
    setOpen(false);
    trigger.current?.focus();
  };
  const pick = (index: number) => {
    if (index < 0 || index >= count || disabled(index)) return;
    close();
    onPick(index);
  };
  const onTriggerKey = (e: KeyboardEvent) => {
    if (open || (e.key !== 'ArrowDown' && e.key !== 'ArrowUp')) return;
    e.preventDefault();
    show(e.key === 'ArrowUp');
  };
  const onListKey = (e: KeyboardEvent) => {
    const moved = movedIndex(e.key, current, count, disabled);
    if (moved !== null) setFocused(moved);
    else if (e.key === 'Enter' || e.key === ' ') pick(current);
    else if (e.key === 'Escape') close();
    else if (isTabKey(e)) setOpen(false);
    else return;
    if (!isTabKey(e)) e.preventDefault();
  };

  return {
    open,
    focused: current,
    box,
    triggerProps: {
      ref: trigger,
      'aria-expanded': open,
      'aria-controls': open ? listId : undefined,
      onClick: () => (open ? setOpen(false) : show()),
      onKeyDown: onTriggerKey,
    },
    listProps: {
      ref: list,
      id: listId,
      tabIndex: -1,
      'aria-activedescendant': count > 0 ? optionId(current) : undefined,
      onKeyDown: onListKey,
    },
    optionProps: (index: number) => ({
      id: optionId(index),
      tabIndex: -1,
      onMouseEnter: () => !disabled(index) && setFocused(index),
      onClick: () => pick(index),
    }),
  };
}
