import { type RefObject, useEffect, useRef, useState } from 'react';
import { focusShownHeading } from './focusRule';
import { inertOutside, initialFocus, tabStops, wrapTab } from './modalDom';
import { isTabKey } from './tabKey';

type Options = {
  // What Escape does; none leaves Escape to the element (a native <dialog> cancels by itself).
  onCancel?: () => void;
  // While true, Escape does nothing (a save is under way).
  busy?: boolean;
};

// The open modals, innermost last: only that one answers the keys.
const openModals: HTMLElement[] = [];

// The element that last had the focus: a button disabled while its work runs (Start during a
// permission check) loses the focus before the modal it leads to opens.
let lastFocused: Element | null = null;
if (typeof document !== 'undefined') {
  document.addEventListener('focusin', (e) => {
    if (e.target instanceof Element) lastFocused = e.target;
  });
}

function currentOpener(): Element | null {
  const active = document.activeElement;
  if (active && active !== document.body) return active;
  return lastFocused?.isConnected ? lastFocused : active;
}

// One behaviour for every modal: the focus moves in, Tab and Shift+Tab stay inside, the page
// behind is inert, Escape cancels, and on close the focus goes back to what opened it (or, when
// that is gone, to the screen's heading). The returned ref (or the one given) goes on the element
// with role "dialog".
export function useModal<T extends HTMLElement>({ onCancel, busy = false }: Options, given?: RefObject<T | null>) {
  const own = useRef<T>(null);
  const ref = given ?? own;
  // Taken as the modal first renders, before a field of it takes the focus.
  const [opener] = useState(currentOpener);
  const latest = useRef({ onCancel, busy });
  latest.current = { onCancel, busy };

  useEffect(() => {
    const modal = ref.current;
    if (!modal) return;
    openModals.push(modal);
    const release = inertOutside(modal);
    // The page behind stays where it was scrolled: the modal floats above it.
    if (!modal.contains(document.activeElement)) initialFocus(modal).focus({ preventScroll: true });
    // Whether the last press was a key, and with Shift; none after a pointer press (a click on the
    // modal's text may leave the focus nowhere on purpose).
    let lastKey: { shift: boolean } | null = null;
    const onAnyKey = (e: KeyboardEvent) => {
      lastKey = { shift: e.shiftKey };
    };
    const onPointer = () => {
      lastKey = null;
    };
    const onKey = (e: KeyboardEvent) => {
      // An Escape that ends an input method's composition is the composition's, not the modal's.
      if (openModals.at(-1) !== modal || e.defaultPrevented || e.isComposing) return;
      if (isTabKey(e)) wrapTab(modal, e);
      else if (e.key === 'Escape' && latest.current.onCancel) {
        e.preventDefault();
        if (!latest.current.busy) latest.current.onCancel();
      }
    };
    const onFocusOut = (e: FocusEvent) => {
      const key = lastKey;
      if (key) setTimeout(() => bringFocusBack(modal, e.target, key.shift));
    };
    document.addEventListener('keydown', onAnyKey, true);
    document.addEventListener('pointerdown', onPointer, true);
    document.addEventListener('keydown', onKey);
    modal.addEventListener('focusout', onFocusOut);
    return () => {
      document.removeEventListener('keydown', onAnyKey, true);
      document.removeEventListener('pointerdown', onPointer, true);
      document.removeEventListener('keydown', onKey);
      modal.removeEventListener('focusout', onFocusOut);
      openModals.splice(openModals.indexOf(modal), 1);
      release();
      giveFocusBack(opener);
    };
  }, [opener, ref]);

  return ref;
}

// A key that moved the focus out of the open modal to nowhere (a Tab under a name the trap does not
// know) sees it come back, to the last stop going backwards and to the first going forwards. A
// control that left or was disabled is the focus rule's to settle.
function bringFocusBack(modal: HTMLElement, left: EventTarget | null, backwards: boolean) {
  if (openModals.at(-1) !== modal || !modal.isConnected) return;
  const active = document.activeElement;
  if (active && active !== document.body && active !== document.documentElement) return;
  const stillThere = left instanceof HTMLElement && modal.contains(left) && !left.matches(':disabled') && !left.closest('[inert], [hidden]');
  if (!stillThere) return;
  const stops = tabStops(modal);
  (backwards ? stops.at(-1) : stops[0])?.focus();
}

function giveFocusBack(opener: Element | null) {
  const outer = openModals.at(-1);
  if (opener instanceof HTMLElement && opener.isConnected && !opener.closest('[inert]')) opener.focus();
  if (document.activeElement === opener && opener !== document.body) return;
  if (outer) {
    initialFocus(outer).focus();
    return;
  }
  focusShownHeading();
}
