import { type RefObject, useEffect, useRef, useState } from 'react';
import { focusShownHeading } from './focusRule';
import { inertOutside, initialFocus, wrapTab } from './modalDom';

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
    const onKey = (e: KeyboardEvent) => {
      // An Escape that ends an input method's composition is the composition's, not the modal's.
      if (openModals.at(-1) !== modal || e.defaultPrevented || e.isComposing) return;
      if (e.key === 'Tab') wrapTab(modal, e);
      else if (e.key === 'Escape' && latest.current.onCancel) {
        e.preventDefault();
        if (!latest.current.busy) latest.current.onCancel();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      openModals.splice(openModals.indexOf(modal), 1);
      release();
      giveFocusBack(opener);
    };
  }, [opener, ref]);

  return ref;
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
