import { createContext, type ReactNode, useContext, useLayoutEffect } from 'react';
import { createPortal } from 'react-dom';

// The band under the screen's scrolling area where a screen's standing notice shows (a setting
// that was not saved): in sight whatever the scroll, and drawn over nothing. The shell gives the
// place; without one (a screen on its own) the notice stays where the screen puts it.
export const ScreenNoticePlace = createContext<HTMLElement | null>(null);

export function ScreenNotice({ children }: { children: ReactNode }) {
  const place = useContext(ScreenNoticePlace);
  // The band takes its room from the scrolling area: the control that failed stays in view (a
  // switch's checkbox is a hidden point of its label).
  useLayoutEffect(() => {
    const active = document.activeElement;
    if (place && active) (active.closest('label') ?? active).scrollIntoView?.({ block: 'nearest' });
  }, [place]);
  return place ? createPortal(children, place) : children;
}
